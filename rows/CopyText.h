#pragma once
// Copying the short texts of a listing (a few bytes each) into a buffer.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

// Whether a word holds a line feed among its bytes.  The test of the word
// minus ones is exact for whether any byte is the one looked for.
inline bool HasLineFeed(std::uint64_t word) {
    const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}
inline bool HasLineFeed(std::uint32_t word) {
    const std::uint32_t x = word ^ 0x0A0A0A0Au;
    return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
}

namespace copy_text {
// The copy of CopyText, and with noteLineFeeds the look at the words it
// moves anyway (CopyTextNotingLineFeeds): one body, the look compiled in or out.
template <bool noteLineFeeds>
inline char* copy(char* to, std::string_view text, bool& lineFeed) {
    const char* from = text.data();
    const size_t n = text.size();
    if (n > 16) {
        std::memcpy(to, from, n);
        if constexpr (noteLineFeeds) {
            if (std::memchr(from, '\n', n)) lineFeed = true;
        }
    } else if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
        if constexpr (noteLineFeeds) {
            if (HasLineFeed(head) || HasLineFeed(tail)) lineFeed = true;
        }
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
        if constexpr (noteLineFeeds) {
            if (HasLineFeed(head) || HasLineFeed(tail)) lineFeed = true;
        }
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
        if constexpr (noteLineFeeds) {
            if (from[0] == '\n' || from[n / 2] == '\n' || from[n - 1] == '\n') lineFeed = true;
        }
    }
    return to + n;
}
}  // namespace copy_text

// Copies a text into a buffer and returns the end of the copy.  Most
// texts of a listing line are a few bytes long: those are moved as one or two
// words rather than through a call to memcpy.
inline char* CopyText(char* to, std::string_view text) {
    bool unused = false;
    return copy_text::copy<false>(to, text, unused);
}

// As CopyText, and sets lineFeed when the text holds a "\n": the words the
// copy moves anyway are looked at, rather than the line searched again.
inline char* CopyTextNotingLineFeeds(char* to, std::string_view text, bool& lineFeed) {
    return copy_text::copy<true>(to, text, lineFeed);
}

// Turns every "\n" in [begin, end) into "\r\n" in place, with room for one
// more byte per line feed after end; returns the new end.
char* ExpandLineFeeds(char* begin, char* end);

// Copies the texts one after another into a buffer with room for twice their
// length, in text mode with every line feed as CR LF; returns the end.
// Inline, so that a caller's fixed list of texts (a listing line) unrolls.
// In text mode a last text of "\n" alone (the end of a line) is written as
// CR LF at once, and the line is searched for other line feeds only when a
// text held one, as the copy notes: a search of every line (memchr) would add
// about a tenth to the processor time of a save (bench/NOTES.md, "Saving").
inline char* PutTexts(char* to, std::initializer_list<std::string_view> texts, bool textMode) {
    char* end = to;
    if (!textMode) {
#pragma GCC unroll 16
        for (const std::string_view text : texts) end = CopyText(end, text);
        return end;
    }
    const std::string_view* const first = texts.begin();
    const size_t count = texts.size();
    const bool endsLine = count > 0 && first[count - 1] == "\n";
    const size_t copied = endsLine ? count - 1 : count;
    bool lineFeed = false;
#pragma GCC unroll 16
    for (size_t i = 0; i < copied; ++i) end = CopyTextNotingLineFeeds(end, first[i], lineFeed);
    if (lineFeed) {
        if (endsLine) *end++ = '\n';
        return ExpandLineFeeds(to, end);
    }
    if (endsLine) {
        end[0] = '\r';
        end[1] = '\n';
        end += 2;
    }
    return end;
}

// The length of the texts one after another.
inline size_t TotalLength(std::initializer_list<std::string_view> texts) {
    size_t total = 0;
#pragma GCC unroll 16
    for (const std::string_view text : texts) total += text.size();
    return total;
}
