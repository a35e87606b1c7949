/*
 * Formats text in two passes, one to measure and one to write, and fills a string from the
 * resource table.
 */
#include "classic/CString.h"

#include <cstdarg>
#include <cstdio>

#include "classic/Resources.h"

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_s.clear();
    } else {
        // For "%d" with 12, needed is 2 and the limit below 3, the terminator landing on the
        // string's own.
        m_s.resize(static_cast<size_t>(needed));
        std::vsnprintf(m_s.data(), m_s.size() + 1, format, args);
    }
    va_end(args);
}

BOOL CString::LoadString(UINT id) {
    const char* text = AfxFindString(id);
    m_s.assign(text ? text : "");
    return text != nullptr;
}
