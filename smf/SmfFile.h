#pragma once
// The layout of a Standard MIDI File as it is loaded: where its data stand in
// the file, and the fixed places of the header.

#include <cstddef>

#include <cstdint>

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

// Big-endian reads; the caller has checked that the bytes are there.
inline unsigned ReadBe16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace smf
