#pragma once
// How long each note of a listing lasts: each note-on's ticks to its
// note-off, paired as a player pairs them.  A note-off (or a note-on of
// velocity 0) of a track closes the earliest note still open on its channel
// and key; a note never closed is measured to the track's end (its last
// row's tick) and marked.  Broken rows (smf/EventMeaning.h) start and end
// nothing.
//
// Four bytes a note, made once a listing: the lengths of the notes in the
// order of their note-ons (a note never closed marked by a length no note
// can have, its length made from its tick when asked), and for each block of
// 1,024 rows the state the listing read its first row under and the number
// of its first note (20 bytes a block).  Which row starts which note is not
// kept: a question about a row reads its block's rows again (23 µs:
// bench/NOTES.md), as the listing's places are made again
// (listing/RowPlaces.h), and the block read last is kept for the rows near
// it.
//
// Make reads nothing but the track's bytes, which the owner it is handed
// keeps alive, and takes its other arguments by value: a caller may run it
// on a thread of its own (a std::jthread, whose stop token ends it early)
// and take the result when it is done, or run it on its own thread when no
// thread can be started.  The result is not changed after, but for the
// block kept for questions about rows: ask from one thread at a time.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "smf/EventClass.h"
#include "smf/EventMeaning.h"
#include "smf/TempoMap.h"
#include "smf/TrackRows.h"

namespace smf {

struct Gate {
    std::uint32_t length = 0;  // ticks from the note-on to its note-off, or to the track's last row
    bool closed = false;       // false: no note-off closes it
};

// A note, for a picture of them: where it starts, how long it lasts, which
// key of which channel, how hard.
struct Note {
    int row;                 // the note-on's row
    std::uint32_t tick;      // the note-on's ticks
    Gate gate;
    std::uint8_t key;        // 0..127
    std::uint8_t channel;    // 1..16
    std::uint8_t velocity;   // 1..127
};

class NoteGates {
public:
    static constexpr int kBlockRows = 1024;

    NoteGates() = default;  // no rows, no notes

    // The notes of the rows a listing of track makes from the state from,
    // with the bytes' owner kept for the questions about rows.  classes,
    // when given, gets each row's class for the filter in the same walk.
    // marks, when given, gets the track's tempo, time signature and key
    // signature events in the same walk, as ReadTrackMarks reads them (from
    // a state for which ReadsAsMarks holds).
    static NoteGates Make(std::shared_ptr<const std::uint8_t[]> owner, const TrackBytes& track, const RowState& from,
                          std::vector<RowClass>* classes = nullptr, std::stop_token stop = {},
                          TrackMarks* marks = nullptr);

    // False when stop ended it before the track's end.
    bool Complete() const { return m_complete; }
    int Rows() const { return m_rows; }
    std::size_t Notes() const { return m_lengths.size(); }
    // The last row's tick: where notes never closed are measured to.
    std::uint32_t EndTick() const { return m_endTick; }
    // Notes never closed.
    std::size_t OpenNotes() const { return m_openNotes; }

    // The number of the note a row's note-on starts, in the order of the
    // note-ons, or -1 for a row that starts none.
    long NoteOfRow(int row) const;
    std::optional<Gate> GateOfRow(int row) const;

    // Calls onNote(const Note&) for each note whose note-on is a row in
    // [firstRow, endRow), in row order.  Reads those rows again, from the
    // block of firstRow on: a whole listing's notes cost about what the
    // pairing did.
    template <class OnNote>
    void ForEachNote(OnNote&& onNote, int firstRow = 0, int endRow = INT_MAX, std::stop_token stop = {}) const;

    // Each note's length in the order of the note-ons, kOpenLength for a
    // note never closed (its gate is then to EndTick()): for a caller that
    // keeps its own picture of the notes beside them rather than a copy.
    // Valid as long as this lives.
    static constexpr std::uint32_t kOpenLength = UINT32_MAX;
    std::span<const std::uint32_t> Lengths() const { return m_lengths; }

    // The bytes it keeps (the file's bytes apart).
    std::size_t MemoryUse() const;

private:
    // The state the listing read a block's first row under, and the number
    // of the block's first note.
    struct BlockStart {
        int pos;
        int absTime;
        DecoderState decoder;
        std::uint32_t firstNote;
    };
    RowState StateOf(const BlockStart& block) const {
        RowState from;
        from.pos = block.pos;
        from.absTime = block.absTime;
        from.decoder = block.decoder;
        return from;
    }

    // The length of a note never closed.  A note closed after 2^32 - 1
    // ticks (only a track whose ticks pass 2^32 has one) is a tick shorter.
    static constexpr std::uint32_t kOpen = kOpenLength;
    // A note's gate, from its note-on's tick.
    Gate GateOf(std::size_t note, std::uint32_t tick) const {
        const std::uint32_t length = m_lengths[note];
        if (length == kOpen) return {m_endTick - tick, false};
        return {length, true};
    }

    std::shared_ptr<const std::uint8_t[]> m_owner;
    TrackBytes m_track;
    std::vector<std::uint32_t> m_lengths;  // by note
    std::vector<BlockStart> m_blocks;
    int m_rows = 0;
    std::size_t m_openNotes = 0;
    std::uint32_t m_endTick = 0;
    bool m_complete = true;

    // The block read last for a question about a row: each of its rows'
    // note number (-1 for none) and tick.
    struct CachedRow {
        std::int32_t note;
        std::uint32_t tick;
    };
    const CachedRow* CachedRowOf(int row) const;
    mutable int m_cachedBlock = -1;
    mutable std::vector<CachedRow> m_cachedRows;
};

// A note's length in microseconds under the tempo map: from its note-on's
// time to its end's.
inline long long GateMicros(const TimeMap& time, std::uint32_t tick, std::uint32_t length) {
    const std::uint64_t end = std::uint64_t{tick} + length;
    const long long from = time.MicrosAt(tick);
    const long long to = time.MicrosAt(end > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(end));
    return to > from ? to - from : 0;
}

template <class OnNote>
void NoteGates::ForEachNote(OnNote&& onNote, int firstRow, int endRow, std::stop_token stop) const {
    if (firstRow < 0) firstRow = 0;
    if (endRow > m_rows) endRow = m_rows;
    if (firstRow >= endRow) return;
    const BlockStart& block = m_blocks[static_cast<std::size_t>(firstRow / kBlockRows)];
    const int blockRow = firstRow / kBlockRows * kBlockRows;
    std::size_t note = block.firstNote;
    ForEachMeaning(
        m_track, StateOf(block), endRow - blockRow,
        [&](const MeaningRow& r) {
            const EventMeaning& m = r.meaning;
            if (!m.IsNoteStart()) return;
            if (r.row + blockRow >= firstRow && note < m_lengths.size()) {
                onNote(Note{r.row + blockRow, r.tick, GateOf(note, r.tick), m.key, m.channel, m.velocity});
            }
            ++note;
        },
        stop);
}

}  // namespace smf
