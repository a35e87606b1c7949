#pragma once
// The one way the decoders read the loaded bytes: a cursor over them that
// cannot leave them.  Every read takes the bytes that are there and no more;
// a read that wants more than is left takes what is left and leaves the cursor
// at the end of the data.  The cursor never moves backwards: one that already
// stands past the end (a track table can point past the end of a cut file)
// stays where it is.

#include <span>

#include <cstdint>

namespace smf {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, int size, int pos) : m_data(data), m_size(size < 0 ? 0 : size), m_pos(pos) {}

    int Pos() const { return m_pos; }

    // Bytes from the cursor to the end of the data; 0 at or past the end.
    int Left() const { return m_pos >= 0 && m_pos < m_size ? m_size - m_pos : 0; }

    // The byte at the cursor, or -1 at the end.
    int Peek() const { return Left() > 0 ? m_data[m_pos] : -1; }

    // The byte at the cursor, or -1 at the end; moves past it.
    int U8() {
        if (Left() == 0) return -1;
        return m_data[m_pos++];
    }

    // A variable-length quantity, most significant group of seven bits first.
    // There is no limit on its length: groups beyond the fifth shift the first
    // ones out, and the value wraps as an unsigned 32-bit number, as the classic
    // readers did.  One cut short by the end of the data gives the groups that
    // are there.
    std::uint32_t VarLen() {
        std::uint32_t value = 0;
        while (Left() > 0) {
            const std::uint8_t b = m_data[m_pos++];
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0) return value;
        }
        ToEnd();
        return value;
    }

    // Up to n bytes from the cursor, as many as there are; moves past them.
    std::span<const std::uint8_t> Take(std::uint32_t n) {
        const int left = Left();
        if (n > static_cast<std::uint32_t>(left)) {
            const std::span<const std::uint8_t> rest = left > 0 ? std::span<const std::uint8_t>(m_data + m_pos, static_cast<size_t>(left))
                                                        : std::span<const std::uint8_t>();
            ToEnd();
            return rest;
        }
        if (n == 0) return {};
        const std::span<const std::uint8_t> bytes(m_data + m_pos, n);
        m_pos += static_cast<int>(n);
        return bytes;
    }

    void Skip(std::uint32_t n) { Take(n); }

private:
    void ToEnd() {
        if (m_pos < m_size) m_pos = m_size;
    }

    const std::uint8_t* m_data;
    int m_size;
    int m_pos;
};

}  // namespace smf
