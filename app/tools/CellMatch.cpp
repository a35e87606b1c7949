#include "app/tools/CellMatch.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <utility>

#include "encoding/TextReading.h"

namespace {

using encoding::IsCp932LeadByte;

// Code page 932 as the list reads it (encoding::Cp932Char, from the system's
// converter), whole: which bytes and pairs are characters, and which codes
// each character as find takes it (TypedText.h: FoldChar, Composed) and
// each case folding of that has.  Made at the first search.
struct Cp932Codes {
    // A single byte's character; 0 for none: lead bytes, 80, A0, FD..FF,
    // and NUL, which a reading may mark rather than show.
    std::array<char16_t, 256> single{};
    std::bitset<65536> pairs;  // lead * 256 + trail that are characters
    // The half-width katakana that make one character with the voiced mark
    // DE after them, and with the semi-voiced DF.
    std::bitset<256> voiced, semiVoiced;
    // (character, code) and (case folding, code), sorted: a code is a byte,
    // a pair, or a half-width katakana and its mark (kana * 256 + mark).
    std::vector<std::pair<char16_t, std::uint16_t>> byChar;
    std::vector<std::pair<char16_t, std::uint16_t>> byFolding;

    // Whether the byte at p[i] (of n) and the one after it are a katakana
    // and the mark it makes one character with.
    bool composes(const unsigned char* p, std::size_t i, std::size_t n) const {
        if (i + 1 >= n) return false;
        const unsigned char mark = p[i + 1];
        return (mark == 0xDE && voiced[p[i]]) || (mark == 0xDF && semiVoiced[p[i]]);
    }
};

// The half-width katakana of code page 932 are the bytes A1..DF, U+FF61 on.
constexpr char16_t HalfWidth(unsigned b) { return static_cast<char16_t>(0xFF61 + (b - 0xA1)); }

const Cp932Codes& TheCodes() {
    static const Cp932Codes codes = [] {
        Cp932Codes c;
        const auto add = [&c](char16_t ch, unsigned code) {
            c.byChar.emplace_back(ch, static_cast<std::uint16_t>(code));
            c.byFolding.emplace_back(QChar(ch).toCaseFolded().unicode(), static_cast<std::uint16_t>(code));
        };
        for (unsigned b = 1; b < 256; ++b) {
            if (IsCp932LeadByte(static_cast<unsigned char>(b))) continue;
            if (const char16_t ch = encoding::Cp932Char(b)) {
                c.single[b] = ch;
                add(FoldChar(ch, Fold::Cp932), b);
            }
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const unsigned code = lead * 256 + trail;
                if (const char16_t ch = encoding::Cp932Char(code)) {
                    c.pairs.set(code);
                    add(FoldChar(ch, Fold::Cp932), code);
                }
            }
        }
        // A half-width katakana is no lead byte, so its pairs with a mark are
        // none of the double-byte characters' codes.
        for (unsigned kana = 0xA1; kana <= 0xDD; ++kana) {
            for (const unsigned mark : {0xDEu, 0xDFu}) {
                if (const char16_t both = Composed(HalfWidth(kana), HalfWidth(mark))) {
                    (mark == 0xDE ? c.voiced : c.semiVoiced).set(kana);
                    add(both, kana * 256 + mark);
                }
            }
        }
        std::sort(c.byChar.begin(), c.byChar.end());
        std::sort(c.byFolding.begin(), c.byFolding.end());
        return c;
    }();
    return codes;
}


// The characters beyond ASCII that fold to ASCII ones as Qt folds case
// (the Kelvin sign to k, the long s to s), in UTF-8, with the character
// they fold to: a needle of ASCII, without case, is found by its bytes in a
// UTF-8 text that holds none of those of its letters.  Made at the first
// search.
const std::vector<std::pair<std::string, char>>& FoldedFromBeyondAscii() {
    static const std::vector<std::pair<std::string, char>> folded = [] {
        std::vector<std::pair<std::string, char>> found;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (const char32_t f = QChar::toCaseFolded(c); f < 0x80)
                found.emplace_back(QString::fromUcs4(&c, 1).toStdString(), static_cast<char>(f));
        }
        return found;
    }();
    return folded;
}

}  // namespace

CellMatch::CellMatch(const QString& needle, Qt::CaseSensitivity cs)
    : m_needle(needle), m_folded{FoldText(needle, Fold::Cp932), FoldText(needle, Fold::Other)}, m_cs(cs) {
    const Cp932Codes& codes = TheCodes();
    m_plainOnly = true;
    for (const QChar ch : m_folded[0]) {
        const char16_t u = ch.unicode();
        const auto& index = cs == Qt::CaseSensitive ? codes.byChar : codes.byFolding;
        const char16_t key = cs == Qt::CaseSensitive ? u : ch.toCaseFolded().unicode();
        const auto [from, to] = std::equal_range(index.begin(), index.end(), std::pair<char16_t, std::uint16_t>(key, 0),
                                                 [](const auto& a, const auto& b) { return a.first < b.first; });
        Class& c = m_classes.emplace_back();
        for (auto at = from; at != to; ++at) {
            if (at->second < 256)
                c.bytes.set(at->second);
            else
                c.pairs.push_back(at->second);
        }
        std::sort(c.pairs.begin(), c.pairs.end());
        if (from == to) m_never = true;
        int ascii = 0;
        unsigned asciiByte = 0;
        for (unsigned b = 1; b < 0x80; ++b) {
            if (!c.bytes[b]) continue;
            ++ascii;
            asciiByte = b;
        }
        if (ascii == 0) m_noAscii = true;
        if (m_classes.size() == 1) {
            for (unsigned b = 1; b < 0x80; ++b) {
                if (!c.bytes[b]) continue;
                m_asciiStart[b] = 1;
                if (m_startCount >= 0 && m_startCount < static_cast<int>(m_startWords.size()))
                    m_startWords[static_cast<size_t>(m_startCount++)] = b * 0x0101010101010101ull;
                else
                    m_startCount = -1;
            }
        }
        // One ASCII byte (and perhaps codes that no ASCII cell has): in an
        // ASCII cell the byte search will do.
        if (ascii == 1)
            m_plain += static_cast<char>(asciiByte);
        else
            m_plainOnly = false;
    }
    // A UTF-8 text is compared as a text read otherwise than as code page
    // 932 is.
    const QString& folded = m_folded[1];
    m_charsValid = folded.isValidUtf16();
    if (m_charsValid) {
        for (const char32_t c : folded.toUcs4()) m_chars.push_back(cs == Qt::CaseSensitive ? c : QChar::toCaseFolded(c));
        if (cs == Qt::CaseSensitive) {
            m_utf8 = folded.toStdString();
            m_utf8Bytes = true;
        } else {
            m_utf8Bytes = !m_chars.empty();
            for (const char32_t c : m_chars) {
                if (c >= 0x80) m_utf8Bytes = false;
                m_utf8 += static_cast<char>(c);
            }
            for (const auto& [beyond, ascii] : FoldedFromBeyondAscii())
                if (m_utf8.find(ascii) != std::string::npos) m_foldedToNeedle.push_back(beyond);
            if (m_utf8Bytes) {
                const auto first = static_cast<unsigned char>(m_utf8.front());
                m_utf8Start[first] = true;
                if (first >= 'a' && first <= 'z') m_utf8Start[first - 0x20] = true;
            }
        }
    }
}

bool CellMatch::matchUtf8(std::string_view text) const {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // ASCII but NUL reads as code page 932 does, unless the needle has a
    // character that a text of code page 932 takes for another (¥ for \).
    while (i < n && p[i] - 1u < 0x7Fu) ++i;
    if (i == n && !foldsDiffer()) {
        const Answer answer = match(text);
        if (answer != Answer::AskShown) return answer == Answer::Yes;
    }
    const auto shown = [&] { return matchShown(QString::fromUtf8(text.data(), static_cast<qsizetype>(n)), Fold::Other); };
    if (!m_charsValid) return shown();
    // A text with a character that find takes for another (the ideographic
    // blank E3 80 80, the full-width and half-width forms EF BC 81 to
    // EF BF A6) is folded as a whole; any other UTF-8 text is compared as
    // it stands.
    if (text.find('\xEF') != std::string_view::npos || text.find("\xE3\x80\x80") != std::string_view::npos)
        return shown();
    if (m_chars.empty()) return true;
    // The bytes will do: a character of more than one byte holds no ASCII
    // byte, and the text holds none that folds to the needle's.
    bool bytesWillDo = m_utf8Bytes;
    for (std::size_t f = 0; bytesWillDo && f < m_foldedToNeedle.size(); ++f)
        bytesWillDo = text.find(m_foldedToNeedle[f]) == std::string_view::npos;
    if (bytesWillDo) {
        if (m_cs == Qt::CaseSensitive) return text.find(m_utf8) != std::string_view::npos;
        const std::size_t m = m_utf8.size();
        for (std::size_t at = 0; at + m <= n; ++at) {
            if (!m_utf8Start[p[at]]) continue;
            std::size_t k = 1;
            while (k < m) {
                unsigned char b = p[at + k];
                if (b >= 'A' && b <= 'Z') b += 0x20;
                if (b != static_cast<unsigned char>(m_utf8[k])) break;
                ++k;
            }
            if (k == m) return true;
        }
        return false;
    }
    // The characters, folded as QString folds them (by code point, surrogate
    // pairs whole), a cell's worth on the stack.
    constexpr std::size_t kOnStack = 256;
    char32_t onStack[kOnStack];
    std::u32string onHeap;
    char32_t* chars = onStack;
    if (n > kOnStack) {
        onHeap.resize(n);
        chars = onHeap.data();
    }
    std::size_t count = 0;
    const bool fold = m_cs == Qt::CaseInsensitive;
    for (i = 0; i < n;) {
        char32_t c;
        const int length = encoding::detail::Utf8CharAt(p + i, n - i, c);
        if (length == 0) return shown();
        i += static_cast<std::size_t>(length);
        if (fold) c = c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 0x20 : c) : QChar::toCaseFolded(c);
        chars[count++] = c;
    }
    return std::search(chars, chars + count, m_chars.begin(), m_chars.end()) != chars + count;
}

bool CellMatch::matchesAt(const unsigned char* p, std::size_t n) const {
    const Cp932Codes& codes = TheCodes();
    std::size_t at = 0;
    for (const Class& c : m_classes) {
        if (at >= n) return false;
        const unsigned char b = p[at];
        if (IsCp932LeadByte(b) || codes.composes(p, at, n)) {
            // A pair of the class is a character, so the bytes read as it.
            if (at + 1 >= n || !std::binary_search(c.pairs.begin(), c.pairs.end(),
                                                   static_cast<std::uint16_t>(b * 256u + p[at + 1])))
                return false;
            at += 2;
        } else {
            if (!c.bytes[b]) return false;
            at += 1;
        }
    }
    return true;
}

CellMatch::Answer CellMatch::matchAscii(std::string_view bytes) const {
    if (m_classes.empty()) return Answer::Yes;
    if (m_never || bytes.size() < m_classes.size()) return Answer::No;
    if (m_plainOnly) return bytes.find(m_plain) != std::string_view::npos ? Answer::Yes : Answer::No;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::bitset<256>& first = m_classes.front().bytes;
    for (std::size_t i = 0; i + m_classes.size() <= bytes.size(); ++i)
        if (first[p[i]] && matchesAt(p + i, bytes.size() - i)) return Answer::Yes;
    return Answer::No;
}

bool CellMatch::possibleIn(const std::bitset<128>& alphabet) const {
    for (const Class& c : m_classes) {
        bool any = false;
        for (unsigned b = 1; b < 0x80 && !any; ++b) any = alphabet[b] && c.bytes[b];
        if (!any) return false;
    }
    return true;
}

CellMatch::Answer CellMatch::matchCp932(std::string_view bytes) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const Cp932Codes& codes = TheCodes();
    // At each character's first byte, as the reading walks them; a byte
    // that is no character leaves the shown text to say.
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::size_t length = 1;
        if (IsCp932LeadByte(b)) {
            if (i + 1 >= n || !codes.pairs[b * 256u + p[i + 1]]) return Answer::AskShown;
            length = 2;
        } else if (codes.single[b] == 0) {
            return Answer::AskShown;
        } else if (codes.composes(p, i, n)) {
            length = 2;
        }
        if (!m_never && (m_classes.empty() || matchesAt(p + i, n - i))) return Answer::Yes;
        i += length;
    }
    return m_classes.empty() ? Answer::Yes : Answer::No;
}
