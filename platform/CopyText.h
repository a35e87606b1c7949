#pragma once
// Copying the short texts of a listing (a few bytes each) into a buffer.

#include <cstdint>
#include <cstring>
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
