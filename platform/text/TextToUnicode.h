#pragma once
// The bytes of a text as Qt's Unicode, under a reading of encoding/
// (TextReading.h): the file's own texts as the user chose to read them, the
// program's in code page 932.  A byte the reading can't place shows as its
// marker, "‹F1›", as it does everywhere the texts are shown.

#include <QString>
#include <cstddef>
#include <string_view>

#include "encoding/TextReading.h"

// At most this many UTF-16 units come of a text of `bytes` bytes: a marked
// byte gives four.
constexpr std::size_t MaxUnicodeLength(std::size_t bytes) { return 4 * bytes; }

// Writes the characters of bytes at to, which has room for
// MaxUnicodeLength(bytes.size()) units; returns the end.
QChar* PutUnicode(QChar* to, std::string_view bytes, encoding::Reading reading);

QString ToUnicode(std::string_view bytes, encoding::Reading reading);
