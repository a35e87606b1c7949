#pragma once
// A byte string in the program's code page (932, Shift-JIS), as the window
// layer's texts are.  It holds bytes, never characters: no conversion happens
// here, and texts taken from files pass through unchanged.

#include <string>
#include <string_view>

#include "classic/Types.h"

class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}  // NOLINT: implicit by design
    CString(const char* bytes, int length) : m_s(bytes, static_cast<size_t>(length)) {}
    explicit CString(std::string_view bytes) : m_s(bytes) {}

    CString& operator=(const char* text) {
        m_s.assign(text ? text : "");
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_s += other.m_s;
        return *this;
    }
    CString& operator+=(const char* text) {
        m_s += text;
        return *this;
    }
    CString& operator+=(char c) {
        m_s += c;
        return *this;
    }
    void Append(const char* bytes, int length) { m_s.append(bytes, static_cast<size_t>(length)); }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }  // NOLINT: implicit by design
    std::string_view View() const { return m_s; }

    // printf-style formatting into this string.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Loads the string resource with that id; empty if there is none.
    BOOL LoadString(UINT id);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }

    // Direct access for code that builds texts byte by byte.
    std::string& Bytes() { return m_s; }
    const std::string& Bytes() const { return m_s; }

private:
    std::string m_s;
};
