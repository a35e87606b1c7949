/*
 * Texts vote on one reading for their whole file. Those that are plain ASCII are passed over,
 * those whose bytes settle the question vote at once, and the ambiguous ones are pooled and handed
 * to ICU's detector, whose answer moves them as one block. The counts then decide, with fallbacks
 * for ties and for no votes at all. Nothing is kept between calls.
 */
#include "encoding/FileReading.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace encoding {

namespace {

bool IsAsciiLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
bool IsHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// What the characters of a text that code page 932 reads whole say of it.
struct Signs {
    bool japanese = false;  // kana, two double-byte characters or two half-width katakana in a row
    bool latin = false;     // a byte E0..FF between two ASCII letters
};

// Expects text that code page 932 reads whole, and steps by its characters, so a trail byte is
// never tested as a character's start. Both signs may come out true, which leaves the text
// undecided.
Signs SignsOf(std::string_view text) {
    Signs signs;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool lastDouble = false, lastHalf = false;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        // Tested before the pair is consumed: in 53 70 E5 72, E5 stands between two letters and
        // sets latin, then E5 72 passes as a single pair and leaves japanese false.
        if (b >= 0xE0 && i > 0 && i + 1 < n && IsAsciiLetter(p[i - 1]) && IsAsciiLetter(p[i + 1])) signs.latin = true;
        if (IsCp932LeadByte(b) && i + 1 < n) {
            const unsigned char t = p[i + 1];
            const bool kana = (b == 0x82 && t >= 0x9F && t <= 0xF1) || (b == 0x83 && t >= 0x40 && t <= 0x96);
            signs.japanese |= kana || lastDouble;
            lastDouble = true, lastHalf = false;
            i += 2;
            continue;
        }
        const bool half = IsHalfWidthKatakana(b);
        signs.japanese |= half && lastHalf;
        lastDouble = false, lastHalf = half;
        ++i;
    }
    return signs;
}

bool HasHighByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

Reading DetectorReading(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status)) return Reading::Auto;
    // The cap also keeps the size within int32_t. A failure here stays in status and is caught
    // after ucsdet_detectAll.
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(std::min(bytes.size(), kDetectorBytes)), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return Reading::Auto;
    // Each reading's best confidence (0..100) among the detector's names for it.
    int cp932 = 0, latin1 = 0;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode e = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &e);
        const int confidence = ucsdet_getConfidence(matches[i], &e);
        if (U_FAILURE(e) || !name) continue;
        if (std::strcmp(name, "Shift_JIS") == 0) cp932 = std::max(cp932, confidence);
        else if (std::strcmp(name, "ISO-8859-1") == 0 || std::strcmp(name, "windows-1252") == 0)
            latin1 = std::max(latin1, confidence);
    }
    return cp932 > latin1 ? Reading::Cp932 : latin1 > cp932 ? Reading::Latin1 : Reading::Auto;
}

Reading FindFileReading(const std::vector<std::string>& texts) {
    std::size_t utf8 = 0, cp932 = 0, latin1 = 0, open = 0;
    std::string openBytes;
    for (const std::string& text : texts) {
        if (!HasHighByte(text)) continue;
        if (IsMultibyteUtf8(text)) {
            ++utf8;
            continue;
        }
        const bool readsCp932 = ReadsWhole(text, Reading::Cp932);
        const bool readsLatin1 = ReadsWhole(text, Reading::Latin1);
        // For example, F1 61 falls in the user-defined area, so only Latin-1 reads it whole.
        if (readsCp932 != readsLatin1) {
            ++(readsCp932 ? cp932 : latin1);
            continue;
        }
        if (!readsCp932) continue;  // neither: it says nothing of the others
        const Signs signs = SignsOf(text);
        if (signs.japanese != signs.latin) {
            ++(signs.japanese ? cp932 : latin1);
            continue;
        }
        ++open;
        // The size is checked before appending, so the last text may overshoot; DetectorReading
        // cuts the excess. The line feed keeps neighbouring texts apart.
        if (openBytes.size() < kDetectorBytes) openBytes.append(text).push_back('\n');
    }
    if (open > 0) {
        const Reading likelier = DetectorReading(openBytes);
        if (likelier == Reading::Cp932) cp932 += open;
        if (likelier == Reading::Latin1) latin1 += open;
    }
    // Open texts the detector could not settle fall to code page 932; Auto also results when every
    // high-byte text was readable neither way.
    if (utf8 == 0 && cp932 == 0 && latin1 == 0) return open > 0 ? Reading::Cp932 : Reading::Auto;
    if (utf8 > cp932 && utf8 > latin1) return Reading::Utf8;
    return latin1 > cp932 ? Reading::Latin1 : Reading::Cp932;
}

}  // namespace encoding
