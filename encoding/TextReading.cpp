#include "encoding/TextReading.h"

#include <iconv.h>

#include <array>
#include <mutex>

namespace encoding {

namespace {

// Code page 932's double-byte characters, as the system's converter
// (iconv's "CP932") has them, read a lead byte's row at a time when a text
// first needs one: a row is 188 conversions, about 16 microseconds, where
// the whole table would take a millisecond of every process that shows one
// Japanese character.  Where the system has no such converter, no pair is a
// character.
class Cp932Pairs {
public:
    char16_t operator()(unsigned lead, unsigned trail) {
        std::call_once(m_read[lead - 0x80], [this, lead] { readRow(lead); });
        return m_chars[(lead - 0x80) * 256 + trail];
    }

private:
    void readRow(unsigned lead) {
        // The user-defined area (F040..F9FC) holds characters of the
        // writer's own font, private to it: shown as bytes.
        if (lead >= 0xF0 && lead <= 0xF9) return;
        const iconv_t cd = iconv_open("UTF-16LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsCp932TrailByte(static_cast<unsigned char>(trail))) continue;
            unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            char* in = reinterpret_cast<char*>(pair);
            std::size_t inLeft = 2;
            unsigned char out[8];
            char* o = reinterpret_cast<char*>(out);
            std::size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // One character of the Basic Multilingual Plane, from both bytes.
            if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                sizeof out - outLeft == 2)
                m_chars[(lead - 0x80) * 256 + trail] = static_cast<char16_t>(out[0] | (out[1] << 8));
        }
        iconv_close(cd);
    }

    std::array<std::once_flag, 0x80> m_read;
    std::array<char16_t, 0x80 * 256> m_chars{};
};

// Made before anything runs (no guard on every character's look-up).
constinit Cp932Pairs g_pairs;

void AppendUtf8Char(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char16_t Cp932Char(unsigned code) {
    // The single bytes: ASCII as itself, the half-width katakana A1..DF as
    // U+FF61..U+FF9F; 80, A0 and FD..FF are no character, as for the
    // system's converter.
    if (code < 0x80) return static_cast<char16_t>(code);
    if (code < 0x100) return code >= 0xA1 && code <= 0xDF ? static_cast<char16_t>(0xFF61 + (code - 0xA1)) : 0;
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    if (lead > 0xFF || !IsCp932LeadByte(static_cast<unsigned char>(lead)) ||
        !IsCp932TrailByte(static_cast<unsigned char>(trail)))
        return 0;
    return g_pairs(lead, trail);
}

bool IsMultibyteUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool multibyte = false;
    for (std::size_t i = 0; i < n;) {
        char32_t value;
        const int length = p[i] < 0x80 ? 1 : detail::Utf8CharAt(p + i, n - i, value);
        if (length == 0) return false;
        multibyte |= length > 1;
        i += static_cast<std::size_t>(length);
    }
    return multibyte;
}

bool ReadsWhole(std::string_view text, Reading reading) {
    bool whole = true;
    Read(
        text, reading, [](char32_t) {}, [&whole](unsigned char b) { whole &= b == 0; });
    return whole;
}

Reading AutoReadingOf(std::string_view text) {
    if (IsMultibyteUtf8(text)) return Reading::Utf8;
    return ReadsWhole(text, Reading::Cp932) ? Reading::Cp932 : Reading::Latin1;
}

Reading ReadingOf(std::string_view text, Reading reading) {
    if (!IsAuto(reading)) return reading;
    // Valid UTF-8 of more than ASCII is seldom anything else.
    if (IsMultibyteUtf8(text)) return Reading::Utf8;
    const Reading found = AutoFound(reading);
    if ((found == Reading::Cp932 || found == Reading::Latin1) && ReadsWhole(text, found)) return found;
    return found != Reading::Cp932 && ReadsWhole(text, Reading::Cp932) ? Reading::Cp932 : Reading::Latin1;
}

std::size_t CutBefore(std::string_view text, Reading reading, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    reading = ReadingOf(text, reading);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (true) {
        char32_t value;
        const int length = detail::CharAt(p, i, text.size(), reading, value);
        const std::size_t next = i + static_cast<std::size_t>(length > 0 ? length : 1);
        if (next > limit) return i;
        i = next;
    }
}

void AppendUtf8(std::string& out, std::string_view bytes, Reading reading) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Most texts are ASCII but for a NUL, which is marked: those go over whole.
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) - 1u < 0x7Fu) ++ascii;
    out.append(bytes.data(), ascii);
    if (ascii == bytes.size()) return;
    reading = ReadingOf(bytes, reading);
    bytes.remove_prefix(ascii);
    Read(
        bytes, reading, [&out](char32_t c) { AppendUtf8Char(out, c); },
        [&out](unsigned char b) {
            AppendUtf8Char(out, kMarkOpen);
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            AppendUtf8Char(out, kMarkClose);
        });
}

std::string ToUtf8(std::string_view bytes, Reading reading) {
    std::string out;
    out.reserve(bytes.size());
    AppendUtf8(out, bytes, reading);
    return out;
}

}  // namespace encoding
