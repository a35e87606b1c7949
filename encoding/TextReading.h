#pragma once
// Reading the bytes of a text as characters.
//
// The texts of a Standard MIDI File (names, lyrics, markers, ...) carry no
// word of their encoding: Japanese files write them in code page 932
// (Shift-JIS), modern tools in UTF-8, many older European files in Latin-1.
// A reading turns the bytes into characters one way; a byte that the
// reading can't place in a character is kept as itself and shown as its hex
// value between angle quotes, "‹F1›", so that nothing is dropped and
// nothing is merged with the character after it.
//
// The program's own texts (the names of the kinds of events) are code page
// 932 whatever reading the file's texts are given.

#include <cstdint>
#include <string>
#include <string_view>

namespace encoding {

enum class Reading : std::uint8_t {
    Cp932,   // code page 932 (Shift-JIS), as the program's own texts
    Utf8,    // UTF-8
    Latin1,  // ISO 8859-1, with Windows-1252's characters for 0x80..0x9F
    Auto,    // per text: UTF-8, else code page 932, else Latin-1 (AutoReadingOf)
    // Auto for a file whose texts together were found to be written in
    // code page 932, UTF-8 or Latin-1 (FileReading.h): each text that way,
    // but a text of valid UTF-8 as UTF-8, and one that can't be read so by
    // itself, as Auto reads it (ReadingOf).
    AutoCp932,
    AutoUtf8,
    AutoLatin1,
};

// Whether reading is Auto, or Auto with what it found for a file.
constexpr bool IsAuto(Reading reading) { return reading >= Reading::Auto; }
// What Auto found for the file: Cp932, Utf8 or Latin1; Auto for nothing (and
// for a reading that is no Auto, itself).
constexpr Reading AutoFound(Reading reading) {
    return reading > Reading::Auto ? static_cast<Reading>(static_cast<int>(reading) - 4) : reading;
}
// Auto having found found (Cp932, Utf8 or Latin1; Auto for nothing).
constexpr Reading AutoOf(Reading found) {
    return found < Reading::Auto ? static_cast<Reading>(static_cast<int>(found) + 4) : Reading::Auto;
}

// The one reading (Cp932, Utf8 or Latin1) that reading reads these bytes
// with: itself, or what Auto makes of them (AutoReadingOf, or the file's
// reading when the bytes read whole that way and are no valid UTF-8 of more
// than ASCII).
Reading ReadingOf(std::string_view bytes, Reading reading);

// Whether every byte of bytes but NUL is part of a character under reading
// (Cp932, Utf8 or Latin1).
bool ReadsWhole(std::string_view bytes, Reading reading);
// Whether bytes are valid UTF-8 with at least one character of more than one
// byte.
bool IsMultibyteUtf8(std::string_view bytes);

// What Auto reads these bytes as: UTF-8 when they are valid UTF-8 and hold
// at least one character of more than one byte; otherwise code page 932
// when every byte belongs to a character of it outside its user-defined
// area (lead bytes F0..F9, into which Latin-1 letters such as "ñ" fall);
// otherwise Latin-1.  Never Auto.
Reading AutoReadingOf(std::string_view bytes);

// The character that a code page 932 byte or pair stands for, or 0 for none:
// single bytes by their value (0x00..0xFF), pairs by lead * 256 + trail.
// The user-defined area has no character here.
char16_t Cp932Char(unsigned code);

// True for the bytes that begin a double-byte character of code page 932,
// and for those that may end one.
constexpr bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The marker of a byte that a reading can't place: U+2039, two upper-case
// hex digits, U+203A.
constexpr char32_t kMarkOpen = 0x2039;
constexpr char32_t kMarkClose = 0x203A;

// Reads bytes as reading says, in order: put(char32_t) for each character,
// mark(unsigned char) for each byte that is none.  Auto is decided for the
// whole of bytes first (ReadingOf).  A NUL byte is marked: a text cut there would hide
// what follows.
template <class Put, class Mark>
void Read(std::string_view bytes, Reading reading, Put&& put, Mark&& mark);

// Where bytes may be cut so that the part before holds at most limit bytes
// and reads as the whole text's first characters do: the end of the last
// character (or marked byte) that ends within limit.  bytes.size() when it
// is no longer than limit.
std::size_t CutBefore(std::string_view bytes, Reading reading, std::size_t limit);

// The characters of bytes, under reading, as UTF-8, markers included.
void AppendUtf8(std::string& out, std::string_view bytes, Reading reading);
std::string ToUtf8(std::string_view bytes, Reading reading);

// ---------------------------------------------------------------------------

namespace detail {

// The length of the UTF-8 character at p (of n bytes left) and its value, or
// 0 when the bytes there start no valid character: overlong forms,
// surrogates and values past U+10FFFF are none.
inline int Utf8CharAt(const unsigned char* p, std::size_t n, char32_t& value) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        value = b;
        return 1;
    }
    int length;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, min = 0x80, value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, min = 0x800, value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, min = 0x10000, value = b & 0x07;
    } else {
        return 0;
    }
    if (n < static_cast<std::size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// Windows-1252's characters for 0x80..0x9F; 0 for the five it leaves out.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The character at p[i] (of n bytes) under reading (Cp932, Utf8 or Latin1): its length,
// with its value in value, or 0 for a byte the reading can't place.  The one
// step of every reading: Read, and where a text may be cut (CutBefore).
inline int CharAt(const unsigned char* p, std::size_t i, std::size_t n, Reading reading, char32_t& value) {
    const unsigned char b = p[i];
    if (b < 0x80) {
        value = b;
        return b != 0;
    }
    switch (reading) {
    case Reading::Utf8:
        return Utf8CharAt(p + i, n - i, value);
    case Reading::Latin1:
        value = b >= 0xA0 ? char32_t{b} : kCp1252High[b - 0x80];
        return value != 0;
    default:  // Cp932
        // The half-width katakana, one byte each, most of the program's
        // own names have.
        if (b >= 0xA1 && b <= 0xDF) {
            value = 0xFF61 + (b - 0xA1);
            return 1;
        }
        if (IsCp932LeadByte(b) && i + 1 < n) {
            value = Cp932Char(b * 256u + p[i + 1]);
            if (value) return 2;
        }
        return 0;  // 80, A0, FD..FF, and a lead byte with no pair
    }
}

}  // namespace detail

template <class Put, class Mark>
void Read(std::string_view text, Reading reading, Put&& put, Mark&& mark) {
    if (IsAuto(reading)) reading = ReadingOf(text, reading);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        char32_t value;
        if (const int length = detail::CharAt(p, i, n, reading, value)) {
            put(value);
            i += static_cast<std::size_t>(length);
        } else {
            mark(p[i]);
            ++i;
        }
    }
}

}  // namespace encoding
