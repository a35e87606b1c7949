#pragma once
// The notes of a listing as a piano roll draws them: where each starts, how
// long it lasts, its key, channel and velocity, its row in the list and,
// for a list of several tracks, its track; with the tempo, time signature
// and key signature events that time the listing, and its tempo and meter
// maps for the bars and the times.
//
// Six bytes a note, and the notes' lengths.  The notes are kept in the order
// of their rows (the order they are drawn in: a later note on top), in
// blocks of up to 256 notes that start within 65,536 ticks of the block's
// first note.  A note keeps its ticks from the block's first (two bytes),
// its key, channel and velocity and the rows since the note before it (four
// bytes: a note more than 16,383 rows after the one before starts a block);
// a block keeps its first tick, row and note, and how far its notes and
// those of every block before reach (20 bytes a block).  The lengths are
// the listing's own (smf::NoteGates, four bytes a note, which the list's
// Gate column reads too), borrowed for as long as the picture lives; a
// picture made note by note keeps them itself (four bytes more), and a
// list of several tracks a track number a note (two more).  A note never
// closed is measured to its track's end when asked.  So a track whose notes
// stand further apart than 65,536 ticks costs more a note, up to 26 bytes
// for a note alone in its block; such a track has few notes.
//
// Made once a listing (by PictureBuilder, or MakePicture from the listing's
// note lengths), on any thread, and not changed after: any thread may read
// it.

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "smf/NoteGates.h"
#include "smf/TempoMap.h"

namespace roll {

// A note, whole.
struct PictureNote {
    std::uint32_t tick = 0;    // its note-on's ticks
    std::uint32_t length = 0;  // ticks to its note-off, or for a note never closed to its track's end
    int row = 0;               // its note-on's row in the list, from 0
    int track = 0;             // from 0: the track it is in, in a list of several
    std::uint8_t key = 0;      // 0..127
    std::uint8_t channel = 1;  // 1..16
    std::uint8_t velocity = 1;
    bool closed = true;  // false: no note-off closes it
    std::uint64_t End() const { return std::uint64_t{tick} + length; }
    bool operator==(const PictureNote&) const = default;
};

// What a picture draws beside its notes, and the maps that time them.
struct PictureTiming {
    smf::Timing timing;     // ticks to times and to bars, for the bar lines and the tooltips
    smf::TrackMarks marks;  // the tempo, time signature and key signature events, by tick
    int division = 0;       // the header's
};

class Picture {
public:
    Picture() = default;  // no notes

    std::size_t Notes() const { return m_offsets.size(); }
    PictureNote NoteAt(std::size_t note) const;
    // Notes never closed.
    std::size_t OpenNotes() const { return m_openNotes; }
    // Tracks: 1 for a one-track listing.
    int Tracks() const { return static_cast<int>(m_trackEnds.size()); }
    // Where the picture ends: the last row's tick of its tracks, or a later
    // note's end.
    std::uint64_t EndTick() const { return m_endTick; }
    // The keys its notes use, and the lowest and highest (-1 without notes).
    const std::bitset<128>& KeysUsed() const { return m_keys; }
    int LowKey() const { return m_lowKey; }
    int HighKey() const { return m_highKey; }
    // A bit for each channel its notes use: bit c - 1 for channel c.
    std::uint16_t ChannelsUsed() const { return m_channels; }
    int Rows() const { return m_rows; }

    const PictureTiming& Timing() const { return m_timing; }
    // False when a stop ended its making early: its notes are those before.
    bool Complete() const { return m_complete; }

    // The bytes it keeps: its notes, their blocks, the lengths it keeps
    // itself, and its marks (not the borrowed lengths).
    std::size_t MemoryUse() const;
    std::size_t NoteBytes() const;  // the notes' part of it
    bool BorrowsLengths() const { return m_gates != nullptr; }

    // A note's key, channel and velocity, for drawing many notes fast
    // without unpacking the rest.
    struct Bits {
        std::uint32_t info;
        bool open;
        int Key() const { return static_cast<int>(info & 0x7F); }
        int Channel() const { return static_cast<int>((info >> kChannelShift) & 0x0F) + 1; }
        int Velocity() const { return static_cast<int>((info >> kVelocityShift) & 0x7F); }
        bool Open() const { return open; }
    };
    int TrackOf(std::size_t note) const { return m_tracks.empty() ? 0 : m_tracks[note]; }

    // Calls each(note, tick, end, bits) for every note that sounds in ticks
    // [from, to), the last in row order first, and stops when each returns
    // false.  end is past its last tick (a note of no length sounds for a
    // tick).  Notes of blocks that no note reaches from are never looked at
    // (zoomed in at the start of a million notes, 3 notes looked at and
    // 0.016 ms, where a walk over every note takes 0.9 ms: bench/NOTES.md).
    template <class Each>
    void ForEachBackward(std::uint64_t from, std::uint64_t to, Each&& each) const;

private:
    friend class PictureBuilder;

    // A note's info: its key (7 bits), channel less one (4), velocity (7)
    // and the rows since the note before it in its block (14).
    static constexpr int kChannelShift = 7;
    static constexpr int kVelocityShift = 11;
    static constexpr int kStepShift = 18;
    static constexpr std::uint32_t kMaxStep = (1u << 14) - 1;
    static constexpr std::uint32_t kMaxOffset = 0xFFFF;
    static constexpr std::size_t kBlockNotes = 256;
    static constexpr std::uint32_t kOpen = smf::NoteGates::kOpenLength;

    struct Block {
        std::uint32_t tick;       // the first note's
        std::uint32_t firstNote;  // the first note's number
        std::int32_t row;         // the first note's
        std::uint32_t reach;      // the latest end of its notes (2^32 - 1 for later ones)
        std::uint32_t reachHere;  // the latest end of the notes of it and every block before
    };

    std::size_t BlockOf(std::size_t note) const;
    // The lengths by note: the listing's, or its own.
    const std::uint32_t* Lengths() const { return m_gates ? m_gates->Lengths().data() : m_ownLengths.data(); }
    // A note's length, from its tick for a note never closed.
    std::uint32_t LengthOf(std::size_t note, std::uint32_t tick, const std::uint32_t* lengths) const {
        const std::uint32_t length = lengths[note];
        if (length != kOpen) return length;
        const std::uint32_t end = m_trackEnds[static_cast<std::size_t>(TrackOf(note))];
        return end > tick ? end - tick : 0;
    }

    std::vector<std::uint16_t> m_offsets;  // by note: ticks from its block's first note
    std::vector<std::uint32_t> m_info;     // by note
    std::vector<Block> m_blocks;
    // The listing's note lengths, when they are the picture's.
    std::shared_ptr<const smf::NoteGates> m_gates;
    std::vector<std::uint32_t> m_ownLengths;
    std::vector<std::uint16_t> m_tracks;     // by note; empty when every note is track 0's
    std::vector<std::uint32_t> m_trackEnds;  // by track: its last row's tick
    bool m_blocksInOrder = true;             // each block starts at or after the one before
    std::size_t m_openNotes = 0;
    std::uint64_t m_endTick = 0;
    std::bitset<128> m_keys;
    int m_lowKey = -1, m_highKey = -1;
    std::uint16_t m_channels = 0;
    int m_rows = 0;
    bool m_complete = true;
    PictureTiming m_timing;
};

// Makes a picture from notes handed over in the order of their rows.
class PictureBuilder {
public:
    PictureBuilder() = default;
    // For the notes of gates, handed over in its order (ForEachNote's): the
    // picture borrows their lengths rather than keep them.
    explicit PictureBuilder(std::shared_ptr<const smf::NoteGates> gates) : m_gates(std::move(gates)) {}

    // note.row must not go back; a note whose tick goes back (in a track
    // whose ticks pass 2^32) is kept, in a block of its own.
    void Add(const smf::Note& note, int track = 0);
    // A track's last row's tick: where its notes never closed end.  Tracks
    // not told of end at their last note's start.
    void SetTrackEnd(int track, std::uint32_t tick);
    // rows: how many rows the list has.
    Picture Finish(PictureTiming timing, int rows, bool complete = true);

private:
    Picture m_picture;
    std::shared_ptr<const smf::NoteGates> m_gates;
    int m_lastRow = -1;
    std::uint64_t m_blockReach = 0;  // the latest end of the closed notes of the last block
};

// The picture of a one-track listing, from its note lengths: every note of
// gates, which it reads again (NoteGates::ForEachNote) from the bytes that
// gates keeps, and whose lengths it keeps borrowed.  Ends early, with the
// notes before, when stop is asked.
Picture MakePicture(std::shared_ptr<const smf::NoteGates> gates, PictureTiming timing, std::stop_token stop = {});

// ---------------------------------------------------------------------------

template <class Each>
void Picture::ForEachBackward(std::uint64_t from, std::uint64_t to, Each&& each) const {
    if (m_blocks.empty() || from >= to) return;
    std::size_t b = m_blocks.size();
    if (m_blocksInOrder) {
        // The blocks after the last that starts before to hold no note that
        // sounds before it.
        std::size_t low = 0, high = m_blocks.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (m_blocks[mid].tick < to)
                low = mid + 1;
            else
                high = mid;
        }
        b = low;
    }
    const std::uint32_t* lengths = Lengths();
    while (b-- > 0) {
        const Block& block = m_blocks[b];
        if (block.reachHere <= from && block.reachHere != UINT32_MAX) return;
        if (block.reach <= from && block.reach != UINT32_MAX) continue;
        const std::size_t first = block.firstNote;
        const std::size_t end = b + 1 < m_blocks.size() ? m_blocks[b + 1].firstNote : m_offsets.size();
        for (std::size_t n = end; n-- > first;) {
            const std::uint32_t tick = block.tick + m_offsets[n];
            if (tick >= to) continue;
            const std::uint64_t noteEnd = std::uint64_t{tick} + std::max<std::uint32_t>(LengthOf(n, tick, lengths), 1);
            if (noteEnd <= from) continue;
            if (!each(n, tick, noteEnd, Bits{m_info[n], lengths[n] == kOpen})) return;
        }
    }
}

}  // namespace roll
