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

FileLayout ReadFileLayout(const std::uint8_t* data, size_t size) {
    FileLayout layout;
    layout.dataSize = static_cast<long long>(size);
    if (size < static_cast<size_t>(kHeaderBytes)) return layout;
    layout.format = static_cast<int>(ReadBe16(data + 8));
    layout.tracks = static_cast<int>(ReadBe16(data + 10));
    layout.division = static_cast<int>(ReadBe16(data + 12));
    const long long headerLength = std::max<std::uint32_t>(ReadBe32(data + 4), 6);
    layout.chunksStart = std::min(8 + headerLength, layout.dataSize);

    // Chunk lengths in the wild are often wrong, and a broken file may
    // declare more tracks than it holds: each length is cut to the bytes
    // that are left after its chunk header.
    layout.trackChunks.resize(static_cast<size_t>(layout.tracks));
    long long pos = layout.chunksStart;
    for (TrackChunk& chunk : layout.trackChunks) {
        chunk.start = pos + 8;
        chunk.end = chunk.start;
        if (chunk.start <= layout.dataSize) {
            std::memcpy(chunk.type.data(), data + pos, chunk.type.size());
            chunk.declared = ReadBe32(data + pos + 4);
            chunk.end += std::min<long long>(chunk.declared, layout.dataSize - chunk.start);
        }
        pos = chunk.end;
    }
    return layout;
}

}  // namespace smf
