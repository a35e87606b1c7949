#pragma once
// Whether a cell of the event list shows a text: what a search of the list
// asks of every cell it reads.  It must answer as the shown text would
// (ListModel::shownText().contains(text)), and it asks that only where the
// bytes can't settle it: a million rows are searched in the time that a
// tenth of them would take to convert.
//
// A text and the shown text are compared as their users see them
// (TypedText.h): full-width and half-width forms are one, ﾎﾟ is ポ, and in
// a text read as code page 932 ¥ is \ and ‾ is ~.
//
// The bytes settle it where the list shows them as code page 932 and every
// byte of them is part of a character (a clean cell): then the shown text is
// those characters, one for each character of bytes (a half-width katakana
// and the voiced mark after it that make one character, one).  The text is
// matched character by character against the bytes, each of its characters
// standing for every code page 932 character (or such pair of half-width
// ones) that it matches (itself, its other codes (the NEC and IBM
// duplicates), its other widths, and without case, those of the same case
// folding as Qt folds them), at the bytes' character boundaries only: a
// trail byte, or a mark taken with the katakana before it, is never the
// start of a match.  A cell with a byte that is no character (which one
// reading shows as U+FFFD, another as "‹F1›"), and a cell of a file's text
// that isn't printable ASCII (which the chosen reading of the file's texts
// shows), are asked for their shown text.

#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/TypedText.h"

class CellMatch {
public:
    CellMatch(const QString& needle, Qt::CaseSensitivity cs);

    enum class Answer : std::uint8_t { No, Yes, AskShown };

    // For bytes the list shows as code page 932.  Inline: a search asks this
    // of millions of cells, most of them a few ASCII bytes that hold no byte
    // the needle can start with, which one pass over them tells.
    Answer match(std::string_view bytes) const {
        bool ascii;
        return match(bytes, ascii);
    }
    // The same, and whether the bytes were ASCII but NUL (which every
    // reading shows as themselves).
    Answer match(std::string_view bytes, bool& ascii) const {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        bool start = false;
        ascii = true;
        if (bytes.size() < m_classes.size()) {
            // Shorter than the needle: no match, if each byte is a character.
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (p[i] - 1u >= 0x7Fu) {
                    ascii = false;
                    return matchCp932(bytes);
                }
            }
            return Answer::No;
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char b = p[i];
            if (b - 1u >= 0x7Fu) {  // NUL or 80..FF
                ascii = false;
                return matchCp932(bytes);
            }
            start |= m_asciiStart[b];
        }
        return start || m_classes.empty() ? matchAscii(bytes) : Answer::No;
    }
    // Whether bytes are ASCII but NUL (each byte a character, read alike by
    // every reading) that can't show the needle: what most cells of a
    // listing are, told in one pass, inline.
    bool surelyNot(std::string_view bytes) const {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t n = bytes.size();
        if (n < m_classes.size() || m_noAscii) {
            // Whatever its bytes, an ASCII cell can't show it.
            for (std::size_t i = 0; i < n; ++i)
                if (p[i] - 1u >= 0x7Fu) return false;  // NUL or 80..FF
            return !m_classes.empty();
        }
        bool start = false;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char b = p[i];
            if (b - 1u >= 0x7Fu) return false;
            start |= m_asciiStart[b] != 0;
        }
        return !start && !m_classes.empty();
    }

    // The same for a text of up to seven bytes given also as one
    // little-endian word, zero past them: a few word operations.
    bool surelyNot(std::string_view bytes, std::uint64_t packed) const {
        constexpr std::uint64_t kLow = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const std::size_t n = bytes.size();
        // 01 in the bytes past the text, so that they are no NUL.
        const std::uint64_t v = packed | (kLow & ~((std::uint64_t{1} << (8 * n)) - 1));
        if ((packed & kHigh) || ((v - kLow) & ~v & kHigh)) return false;  // 80..FF, or NUL
        if (n < m_classes.size() || m_noAscii) return !m_classes.empty();
        if (m_startCount < 0) return surelyNot(bytes);
        for (int i = 0; i < m_startCount; ++i) {
            const std::uint64_t x = v ^ m_startWords[static_cast<size_t>(i)];
            if ((x - kLow) & ~x & kHigh) return false;  // a byte it may start with
        }
        return !m_classes.empty();
    }

    // For a shown text, of a text read as code page 932 or otherwise.
    bool matchShown(const QString& shown, Fold fold = Fold::Cp932) const {
        return FoldText(shown, fold).contains(m_folded[fold == Fold::Cp932 ? 0 : 1], m_cs);
    }
    // Whether a text read otherwise than as code page 932 may answer
    // otherwise than one read so, ASCII too: the needle has a character
    // that code page 932's texts take for another (¥, ‾, 〜).
    bool foldsDiffer() const { return m_folded[0] != m_folded[1]; }
    // The characters of the needle as compared: the fewest a text that
    // shows it has.
    std::size_t length() const { return m_classes.size(); }
    // For a text of valid UTF-8 (a made cell read as UTF-8), as its shown
    // text would answer (matchShown with Fold::Other): its characters,
    // folded as Qt folds them when case does not count, against the
    // needle's, without making the text.
    bool matchUtf8(std::string_view text) const;

    const QString& needle() const { return m_needle; }
    Qt::CaseSensitivity caseSensitivity() const { return m_cs; }
    // Whether a cell whose bytes are all of alphabet (ASCII bytes, each a
    // character) can show the needle: a column of such cells that can't is
    // not read at all.
    bool possibleIn(const std::bitset<128>& alphabet) const;

private:
    // The code page 932 characters one character of the needle matches: by
    // single byte, and as pairs (lead * 256 + trail, or a half-width
    // katakana * 256 + the mark it makes one character with), sorted.
    struct Class {
        std::bitset<256> bytes;
        std::vector<std::uint16_t> pairs;
    };
    bool matchesAt(const unsigned char* p, std::size_t n) const;
    // Bytes of ASCII only, each a character; bytes with others.
    Answer matchAscii(std::string_view bytes) const;
    Answer matchCp932(std::string_view bytes) const;

    QString m_needle;
    // The needle as compared with texts read as code page 932, and otherwise.
    std::array<QString, 2> m_folded;
    Qt::CaseSensitivity m_cs;
    std::vector<Class> m_classes;
    // The bytes that can start the needle in an ASCII cell, and whether no
    // ASCII cell can show it (a character of it has no ASCII code).
    std::array<std::uint8_t, 128> m_asciiStart{};
    bool m_noAscii = false;
    // Those bytes, each in every byte of a word, when they are few (-1: more).
    std::array<std::uint64_t, 4> m_startWords{};
    int m_startCount = 0;
    // Some character of the needle is none of code page 932's: no clean
    // cell shows it.
    bool m_never = false;
    // The needle as ASCII bytes, when each of its characters matches one
    // ASCII byte (with case): in an ASCII cell, a plain byte search.
    std::string m_plain;
    bool m_plainOnly = false;
    // The needle's characters (folded when case does not count), for UTF-8
    // texts; none for a needle that is no valid UTF-16, which only its
    // shown text can answer.
    std::u32string m_chars;
    bool m_charsValid = false;
    // The needle in UTF-8, where a byte search of a UTF-8 text answers as
    // its shown text does: with case, any needle of valid UTF-16; without,
    // a needle of ASCII (folded to lower case, the bytes that may start it
    // marked), in a text that holds none of the characters beyond ASCII
    // that fold to its own (m_foldedToNeedle, in UTF-8).
    std::string m_utf8;
    bool m_utf8Bytes = false;
    std::array<bool, 256> m_utf8Start{};
    std::vector<std::string> m_foldedToNeedle;
};
