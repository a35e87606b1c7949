#pragma once
// Conversions between code page 932 bytes and Qt's Unicode strings.  Texts are
// converted only to be shown; stored and saved texts stay bytes.

#include <QString>
#include <string>
#include <string_view>

// The bytes that begin a double-byte character, and those that may end one.
constexpr bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Decodes Shift-JIS bytes.  A byte sequence that is not valid code page 932
// (a lone lead byte, an undefined code) shows as U+FFFD for each byte that
// could not be placed; decoding never fails.
QString Cp932ToUnicode(std::string_view bytes);

// Encodes for code page 932; characters it lacks become '?'.
std::string UnicodeToCp932(const QString& text);

// File paths are bytes in the file system's own encoding, not code page 932.
QString PathToUnicode(std::string_view path);
std::string UnicodeToPath(const QString& path);
