#pragma once
// Whether a cell of the event list shows a text: what a search of the list
// asks of every cell it reads.  It must answer as the shown text would
// (ListModel::shownText().contains(text)), and it asks that only where the
// bytes can't settle it: a million rows are searched in the time that a
// tenth of them would take to convert.
//
// The bytes settle it where the list shows them as code page 932 and every
// byte of them is part of a character (a clean cell): then the shown text is
// those characters, one for each character of bytes.  The text is matched
// character by character against the bytes, each of its characters standing
// for every code page 932 character that it matches (itself, its other
// codes (the NEC and IBM duplicates), and without case, those of the same
// case folding as Qt folds them), at the bytes' character boundaries only:
// a trail byte is never the start of a match.  A cell with a byte that is no
// character (which one reading shows as U+FFFD, another as "‹F1›"), and a
// cell of a file's text that isn't printable ASCII (which the chosen reading
// of the file's texts shows), are asked for their shown text.

#include <QString>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

class CellMatch {
public:
    CellMatch(const QString& needle, Qt::CaseSensitivity cs);

    enum class Answer : std::uint8_t { No, Yes, AskShown };

    // For bytes the list shows as code page 932.
    Answer match(std::string_view bytes) const;
    // For a shown text.
    bool matchShown(const QString& shown) const { return shown.contains(m_needle, m_cs); }

    const QString& needle() const { return m_needle; }
    Qt::CaseSensitivity caseSensitivity() const { return m_cs; }

private:
    // The code page 932 characters one character of the needle matches: by
    // single byte, and as pairs (lead * 256 + trail), sorted.
    struct Class {
        std::bitset<256> bytes;
        std::vector<std::uint16_t> pairs;
    };
    bool matchesAt(const unsigned char* p, std::size_t n) const;
    Answer matchAscii(std::string_view bytes) const;

    QString m_needle;
    Qt::CaseSensitivity m_cs;
    std::vector<Class> m_classes;
    // Some character of the needle is none of code page 932's: no clean
    // cell shows it.
    bool m_never = false;
    // The needle as ASCII bytes, when its characters match ASCII bytes only
    // and exactly (with case): a plain byte search.
    std::string m_plain;
    bool m_plainOnly = false;
};
