#pragma once
// The layout of a Standard MIDI File as it is loaded: where its data stand in
// the file, the header's three values, and where each declared track's chunk
// lies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace smf {

// A Standard MIDI File starts with the 14 bytes of its header chunk:
// "MThd", length, format, number of tracks, division.
constexpr int kHeaderBytes = 14;

struct DataSpan {
    size_t offset;
    size_t size;
};

// The bytes that hold the Standard MIDI File: the whole file, or for a RIFF
// MIDI file ("RIFF", size, "RMID", chunks) the data of its "data" chunk, cut
// to the bytes that are there.  A RIFF MIDI file without a data chunk holds
// no MIDI data (size 0).
DataSpan LocateSmfData(const std::uint8_t* bytes, size_t size);

// The chunk of one declared track: the k-th chunk after the header chunk is
// track k.  Offsets count from the Standard MIDI File's first byte.
struct TrackChunk {
    // The chunk's four-letter type as the file has it ("MTrk" in a
    // well-formed file; any other type is a track all the same), or four
    // zero bytes where the chunk's 8-byte header is not in the data whole.
    std::array<char, 4> type{};
    // The first byte of its data, just past its 8-byte header.  A chunk the
    // data end before still counts its 8 bytes, so a file that declares more
    // tracks than it holds puts the missing ones at or past the end.
    long long start = 0;
    // Just past its data: start plus its length field, cut to the bytes the
    // data have left, so that the walk never leaves the data and never goes
    // back; start itself where the header is not there whole.
    long long end = 0;
    // The length its header declares, which may reach past the data (a
    // file cut short); -1 where the header is not there whole.
    long long declared = -1;

    // Whether the data end before the chunk's declared end, or before its
    // header.
    bool CutShort() const { return declared < 0 || end - start < declared; }
};

// The header's values and the table of track chunks, as read from the data.
struct FileLayout {
    // The header's values, big-endian 16-bit numbers at their fixed places
    // (offsets 8, 10 and 12), whatever its length field says.
    int format = 0;
    int tracks = 0;
    int division = 0;
    // Where the chunks after the header start: past the header chunk, whose
    // length field is normally 6.  Some writers put a longer header; a
    // shorter one can't hold the three values and counts as 6.  Cut to the
    // data.
    long long chunksStart = 0;
    long long dataSize = 0;                // the bytes the layout was read from
    std::vector<TrackChunk> trackChunks;  // one per declared track, in file order

    // Whether a track's data start inside the data; one that starts at or
    // past their end has nothing to list.
    bool HasBytes(const TrackChunk& chunk) const { return chunk.start < dataSize; }
};

// Reads the header and walks the chunk headers after it, for every track the
// header declares.  Nothing past size bytes is read; data of fewer than
// kHeaderBytes bytes hold no header and give an empty layout.
FileLayout ReadFileLayout(const std::uint8_t* data, size_t size);

// Big-endian reads; the caller has checked that the bytes are there.
inline unsigned ReadBe16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace smf
