#include "smf/SmfFile.h"

#include <algorithm>
#include <cstring>

namespace smf {

namespace {
std::uint32_t readLe32(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24); }
}  // namespace

DataSpan LocateSmfData(const std::uint8_t* bytes, size_t size) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "RMID", 4) != 0)
        return {0, size};
    // RIFF chunks: 4-byte id, little-endian 32-bit size, data padded to an
    // even length.  The RIFF size field is not trusted; the file's end is.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const size_t length = readLe32(bytes + pos + 4);
        const size_t data = pos + 8;
        if (std::memcmp(bytes + pos, "data", 4) == 0) return {data, std::min(length, size - data)};
        if (length > size - data) break;
        pos = data + length + (length & 1);
    }
    return {size, 0};
}

}  // namespace smf
