#pragma once
// What a file's texts are written in, weighed together.
//
// A Standard MIDI File is written by one program, in one encoding, but says
// nothing of which; a text alone is often too short to tell (the byte A9 is
// "©" in Latin-1 and the half-width katakana "ｩ" in code page 932).  The
// file's texts together tell it, first by what is certain of each text, then
// by ICU's charset detector (ucsdet) for the texts that certainty leaves
// open:
//
//   - a text of valid UTF-8 with more than ASCII counts for UTF-8;
//   - a text that only one of code page 932 and Latin-1 reads whole (every
//     byte part of a character) counts for that one;
//   - of a text both read whole, one with kana (a double-byte hiragana or
//     katakana), two double-byte characters in a row or two half-width
//     katakana in a row counts for code page 932 (Latin-1 has them as
//     "‚³", "ƒs" or "ËÉ", which no European text writes), and one with a
//     lower-case accented letter inside a word ("Spår", "française": a
//     rare kanji after a letter, its second byte a letter, in code page
//     932) for Latin-1;
//   - the texts still open count together for the one of code page 932 and
//     Latin-1 that ICU's detector finds likelier for them, and for neither
//     when it finds them equally likely (most often: too short to say).
//
// The reading that most texts count for is the file's (on a tie, the one
// that is not UTF-8, whose texts read as UTF-8 anyway, then code page 932,
// the program's own); Reading::Auto when no text has a byte past ASCII,
// which every reading reads alike.  Only these three readings are ever the
// answer.  Where a text can't be read the file's way, ReadingOf reads it by
// itself (TextReading.h).

#include <string>
#include <string_view>
#include <vector>

#include "encoding/TextReading.h"

namespace encoding {

// At most this many bytes of the open texts go to the detector: its
// statistics have settled long before, and the bound keeps a file of
// thousands of lyrics within a few milliseconds (bench/NOTES.md, "自動").
constexpr std::size_t kDetectorBytes = 64 * 1024;

// The file's reading for its texts (the values of its text events, in any
// order): Cp932, Utf8 or Latin1, or Auto for none.
Reading FindFileReading(const std::vector<std::string>& texts);

// What the detector alone finds likelier for bytes, of code page 932 and
// Latin-1: Cp932, Latin1, or Auto when it finds neither likelier.
Reading DetectorReading(std::string_view bytes);

}  // namespace encoding
