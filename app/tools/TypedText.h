#pragma once
// What find takes a character of the list for: the character as its users
// see it and type it, so that what is typed finds what is seen.
//
// - A full-width form is its ASCII character (Ａ１！ are A1!), and the
//   ideographic blank is a blank: an input method gives them so.
// - A half-width katakana is its full-width one (ﾃ is テ), and with the
//   half-width voiced or semi-voiced mark after it, the one character both
//   make (ﾎﾟ is ポ, ﾃﾞ is デ); a mark after anything else is the full-width
//   mark (ﾞ is ゛).  The program's own names are half-width katakana.
// - The full-width signs ￠￡￢￣￤￥￦ are the narrow ones ¢£¬¯¦¥₩.
// - In a text read as code page 932 (the program's own, and the file's read
//   as Shift-JIS), also: ¥ is \ and ‾ is ~, since 5C and 7E are the yen
//   sign and the overline of JIS X 0201 and a Japanese font draws them so;
//   and the four characters whose code page 932 code JIS X 0208's own table
//   maps otherwise are those of code page 932 (〜 is ～, − is －, ‖ is ∥,
//   — is ―), since input methods of other systems give them by that table.
//
// Each is one character of a text compared: find compares the folded
// texts (FoldText), case counting or not.

#include <QString>

enum class Fold {
    Cp932,  // a text read as code page 932
    Other,  // one read as UTF-8 or Latin-1
};

// The character c is taken for, by itself (a mark after a half-width
// katakana is taken with it: see Composed).
char16_t FoldChar(char16_t c, Fold fold);
// The character a half-width katakana (U+FF61..U+FF9D) and the half-width
// voiced (U+FF9E) or semi-voiced (U+FF9F) mark after it make, or 0 when
// they make none.
char16_t Composed(char16_t kana, char16_t mark);
// text as find compares it: each character folded, each half-width
// katakana with a mark after it that makes one character with it, one.
QString FoldText(const QString& text, Fold fold);
