// The readings target (FuzzTargets.h): the input is one text of a file,
// read under each of the four readings.  The shown text (as the list shows
// it, and in UTF-8 as the UTF-8 save writes it) is walked again beside the
// bytes: each character must be what the reading makes of the bytes there,
// by a reference of its own (the Unicode standard's table of well-formed
// UTF-8, the system's converters for Windows-1252 and code page 932), and
// each byte that is none must show as its marker, so that every byte comes
// back, nothing dropped, nothing merged.

#include <iconv.h>

#include <QList>
#include <QString>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "encoding/TextReading.h"
#include "fuzz/FuzzTargets.h"
#include "platform/text/TextToUnicode.h"

namespace fuzz {

namespace {

using encoding::Reading;

// The longest text a file's event holds in practice, and more.
constexpr std::size_t kLongestText = 4096;

// One character by a converter of the system, or 0.
char32_t Convert(const char* from, const unsigned char* bytes, std::size_t n) {
    const iconv_t cd = iconv_open("UTF-32LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    std::size_t inLeft = n;
    unsigned char out[16];
    char* o = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    const bool done = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                      sizeof out - outLeft == 4;
    iconv_close(cd);
    return done ? char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24 : 0;
}

struct Tables {
    std::array<char32_t, 256> latin1{};          // Windows-1252 for 80..9F, ISO 8859-1 above
    std::vector<char32_t> pairs = std::vector<char32_t>(65536);  // code page 932's pairs
};

const Tables& TheTables() {
    static const Tables tables = [] {
        Tables t;
        for (unsigned b = 1; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            t.latin1[b] = b < 0x80 ? b : Convert("CP1252", &byte, 1);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            // The lead bytes, less the user-defined area F0..F9, whose
            // characters are the writer's own.
            if ((lead > 0x9F && lead < 0xE0) || (lead >= 0xF0 && lead <= 0xF9)) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
                const char32_t c = Convert("CP932", pair, 2);
                if (c < 0x10000) t.pairs[lead * 256 + trail] = c;
            }
        }
        return t;
    }();
    return tables;
}

// The length of the well-formed UTF-8 character at p (Table 3-7 of the
// Unicode standard), or 0.
int Utf8Length(const unsigned char* p, std::size_t n, char32_t& c) {
    const unsigned b = p[0];
    const auto in = [&](std::size_t i, unsigned low, unsigned high) { return i < n && p[i] >= low && p[i] <= high; };
    int length = 0;
    if (b < 0x80) length = 1;
    else if (b >= 0xC2 && b <= 0xDF) length = in(1, 0x80, 0xBF) ? 2 : 0;
    else if (b == 0xE0) length = in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if (b == 0xED) length = in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if (b == 0xF0) length = in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    else if (b >= 0xF1 && b <= 0xF3) length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    else if (b == 0xF4) length = in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (length == 1) c = b;
    else if (length == 2) c = (b & 0x1F) << 6 | (p[1] & 0x3F);
    else if (length == 3) c = (b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    else if (length == 4) c = (b & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    return length;
}

// The character a reading (not Auto) makes of the bytes at p[i], and its
// length; 0 for a byte it can't place.  NUL is marked by every reading.
int CharAt(Reading reading, const unsigned char* p, std::size_t i, std::size_t n, char32_t& c) {
    const unsigned b = p[i];
    if (b == 0) return 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    const Tables& t = TheTables();
    switch (reading) {
    case Reading::Utf8: return Utf8Length(p + i, n - i, c);
    case Reading::Latin1: c = t.latin1[b]; return c != 0;
    default:
        if (b >= 0xA1 && b <= 0xDF) {
            c = 0xFF61 + (b - 0xA1);
            return 1;
        }
        if (i + 1 < n && (c = t.pairs[b * 256 + p[i + 1]]) != 0) return 2;
        return 0;
    }
}

// Auto: UTF-8 for well-formed UTF-8 with a character of more than one
// byte, else code page 932 when each byte but NUL is part of a character of
// it, else Latin-1.
Reading AutoOf(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool wellFormed = true, multibyte = false;
    for (std::size_t i = 0; i < n && wellFormed;) {
        char32_t c;
        const int length = Utf8Length(p + i, n - i, c);
        wellFormed = length > 0;
        multibyte |= length > 1;
        i += static_cast<std::size_t>(length);
    }
    if (wellFormed && multibyte) return Reading::Utf8;
    for (std::size_t i = 0; i < n;) {
        char32_t c;
        const int length = CharAt(Reading::Cp932, p, i, n, c);
        if (length == 0 && p[i] != 0) return Reading::Latin1;
        i += static_cast<std::size_t>(length > 0 ? length : 1);
    }
    return Reading::Cp932;
}

const char* NameOf(Reading r) {
    switch (r) {
    case Reading::Cp932: return "Shift-JIS";
    case Reading::Utf8: return "UTF-8";
    case Reading::Latin1: return "Latin-1";
    case Reading::Auto: return "auto";
    }
    return "?";
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The characters of UTF-8 that this program wrote; false where it is not
// well-formed.
bool Decode(std::string_view utf8, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const int length = Utf8Length(p + i, utf8.size() - i, c);
        if (length == 0) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

std::string CheckReadings(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), std::min(size, kLongestText));
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (const Reading reading : {Reading::Cp932, Reading::Utf8, Reading::Latin1, Reading::Auto}) {
        const std::string under = std::string("under ") + NameOf(reading) + ": ";
        Reading read = reading;
        if (reading == Reading::Auto) {
            read = AutoOf(text);
            if (encoding::AutoReadingOf(text) != read)
                return under + "the text reads as " + NameOf(encoding::AutoReadingOf(text)) + ", the reference's " + NameOf(read);
        }
        // The list's text and the UTF-8 save's are the same characters.
        const std::string utf8 = encoding::ToUtf8(text, reading);
        std::vector<char32_t> shown;
        if (!Decode(utf8, shown)) return under + "the shown text is no well-formed UTF-8";
        const QList<uint> unicode = ToUnicode(text, reading).toUcs4();
        if (std::vector<char32_t>(unicode.begin(), unicode.end()) != shown)
            return under + "the list shows other characters than the UTF-8 text has";

        // Every byte back from the shown text, in order; where each
        // character or marker ends, a text may be cut.
        std::vector<std::size_t> ends = {0};
        std::size_t j = 0;
        for (std::size_t i = 0; i < n;) {
            const std::string at = under + "byte " + std::to_string(i) + " (" + Hex(p[i]) + "): ";
            char32_t c = 0;
            const int length = CharAt(read, p, i, n, c);
            if (length > 0) {
                if (j >= shown.size() || shown[j] != c)
                    return at + "the reading makes U+" + Hex(c) + " of it, the text shows " +
                           (j < shown.size() ? "U+" + Hex(shown[j]) : std::string("nothing"));
                ++j;
            } else {
                const char32_t marker[4] = {encoding::kMarkOpen, static_cast<char32_t>(Hex(p[i])[0]),
                                            static_cast<char32_t>(Hex(p[i])[1]), encoding::kMarkClose};
                for (int k = 0; k < 4; ++k)
                    if (j + k >= shown.size() || shown[j + k] != marker[k]) return at + "it is no character, and it shows no marker";
                j += 4;
            }
            i += static_cast<std::size_t>(length > 0 ? length : 1);
            ends.push_back(i);
        }
        if (j != shown.size()) return under + "the text shows " + std::to_string(shown.size() - j) + " characters more than its bytes";

        // A text cut for the list's cell ends after a character or a marker.
        for (std::size_t limit = 0; limit <= n + 1; limit += limit < 64 ? 1 : (n / 16 + 1)) {
            std::size_t expected = n;
            if (n > limit) {
                expected = 0;
                for (const std::size_t e : ends)
                    if (e <= limit) expected = e;
            }
            const std::size_t cut = encoding::CutBefore(text, reading, limit);
            if (cut != expected)
                return under + "cut before " + std::to_string(limit) + " bytes at " + std::to_string(cut) + ", not at " +
                       std::to_string(expected);
        }
    }
    return {};
}

}  // namespace fuzz
