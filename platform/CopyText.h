#pragma once
// Copying the short texts of a listing (a few bytes each) into a buffer.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

// Copies a text into a buffer and returns the end of the copy.  Most
// texts of a listing line are a few bytes long: those are moved as one or two
// words rather than through a call to memcpy.
inline char* CopyText(char* to, std::string_view text) {
    const char* from = text.data();
    const size_t n = text.size();
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// Turns every "\n" in [begin, end) into "\r\n" in place, with room for one
// more byte per line feed after end; returns the new end.
char* ExpandLineFeeds(char* begin, char* end);

// Copies the texts one after another into a buffer with room for twice their
// length, in text mode with every line feed as CR LF; returns the end.
// Inline, so that a caller's fixed list of texts (a listing line) unrolls.
inline char* PutTexts(char* to, std::initializer_list<std::string_view> texts, bool textMode) {
    char* end = to;
#pragma GCC unroll 16
    for (const std::string_view text : texts) end = CopyText(end, text);
    return textMode ? ExpandLineFeeds(to, end) : end;
}

// The length of the texts one after another.
inline size_t TotalLength(std::initializer_list<std::string_view> texts) {
    size_t total = 0;
#pragma GCC unroll 16
    for (const std::string_view text : texts) total += text.size();
    return total;
}
