#pragma once
// Conversions between code page 932 bytes and Qt's Unicode strings.  Texts are
// converted only to be shown; stored and saved texts stay bytes.

#include <QString>
#include <string>
#include <string_view>

#include "encoding/TextReading.h"

// The bytes that begin a double-byte character, and those that may end one.
using encoding::IsCp932LeadByte;
using encoding::IsCp932TrailByte;

// Decodes Shift-JIS bytes, as ToUnicode (TextToUnicode.h) reads code page
// 932.  A byte that is no character of it (a lone lead byte, an undefined
// code, a code of the user-defined area, NUL) shows as its marker, "‹82›";
// decoding never fails and drops nothing.
QString Cp932ToUnicode(std::string_view bytes);

// Encodes for code page 932; characters it lacks become '?'.
std::string UnicodeToCp932(const QString& text);

// File paths are bytes in the file system's own encoding, not code page 932.
QString PathToUnicode(std::string_view path);
std::string UnicodeToPath(const QString& path);
