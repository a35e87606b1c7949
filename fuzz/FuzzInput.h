#pragma once
// How the targets read their inputs: bytes taken a few at a time (a reader
// that gives zeros once the input is used up, so that every input means
// something), and an input made of a line of text and a MIDI file after it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzz {

class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::size_t Left() const { return m_size - m_at; }
    std::uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Up to n bytes, as many as are left.
    std::string_view Take(std::size_t n) {
        if (n > Left()) n = Left();
        const std::string_view bytes(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return bytes;
    }
    std::string_view Rest() { return Take(Left()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// An input of a line and a file: the bytes up to the first line feed, and
// the file after it.  An input that starts as a Standard MIDI File or a
// RIFF file does ("MThd", "RIFF") is a file alone, with no line, so that the
// corpus of real files seeds these targets as it lies.
struct LineAndFile {
    std::string_view line;
    const std::uint8_t* file;
    std::size_t fileSize;
    bool hasLine;
};

inline LineAndFile SplitLine(const std::uint8_t* data, std::size_t size) {
    if (size >= 4 && (std::memcmp(data, "MThd", 4) == 0 || std::memcmp(data, "RIFF", 4) == 0))
        return {{}, data, size, false};
    const void* newline = size > 0 ? std::memchr(data, '\n', size) : nullptr;
    const std::size_t lineEnd = newline ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - data) : size;
    const std::size_t fileStart = newline ? lineEnd + 1 : size;
    return {std::string_view(reinterpret_cast<const char*>(data), lineEnd), data + fileStart, size - fileStart, true};
}

}  // namespace fuzz
