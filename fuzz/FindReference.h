#pragma once
// What find must answer for a shown text, made again another way than the
// program makes it (app/tools/TypedText.h): the full-width forms and the
// half-width katakana each the character of Unicode's own <wide> or
// <narrow> decomposition of it (QChar::decomposition), a half-width
// katakana and the mark after it one character where Unicode composes the
// two (NFC), a lone mark the spacing one; and, in a text read as code page
// 932, ¥ the backslash, ‾ the tilde, and JIS X 0208's characters of the
// four codes code page 932 maps otherwise those of code page 932.

#include <QString>

namespace fuzz {

// text as find compares it.
QString ReferenceFold(const QString& text, bool cp932);
// Whether a cell that shows shown (read as code page 932 or otherwise)
// holds needle.
bool ReferenceShows(const QString& shown, bool cp932, const QString& needle, Qt::CaseSensitivity cs);

}  // namespace fuzz
