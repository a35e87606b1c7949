#include "rows/CopyText.h"

#include <algorithm>

// The bytes from the first line feed on move back to front, each once.
char* ExpandLineFeeds(char* begin, char* end) {
    char* const first = static_cast<char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
    if (!first) return end;
    if (first == end - 1) {
        // The usual case: a line feed at the end only.
        first[0] = '\r';
        first[1] = '\n';
        return end + 1;
    }
    char* const newEnd = end + std::count(first, end, '\n');
    char* to = newEnd;
    for (const char* from = end; from != first;) {
        const char c = *--from;
        *--to = c;
        if (c == '\n') *--to = '\r';
    }
    return newEnd;
}
