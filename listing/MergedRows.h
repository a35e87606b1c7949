#pragma once
// The chosen tracks of a file in one list, in time order, as the song
// plays them.
//
// Each track is read as a player reads the file: from its own start, at
// tick 0, with its own running status, not with the one the track before
// left (which a listing of one track after another carries on).  Its rows
// are those of its own listing made from that fresh start (smf::TrackRows:
// the same rows, the same four cells, the same 32-bit ticks), so a merged
// list filtered down to one track shows what that track's listing shows
// when it is the first after the file is opened.  Rows at one tick keep the
// order of their tracks, then their order within the track: a stable sort
// of every row by tick, which is what python3-mido's merge_tracks gives.
//
// Rows are ordered by their ticks added up without going round (64 bits),
// so that a track stays in its order past 2^32 ticks; the tick a row shows
// is the listing's 32-bit count.
//
// The Meas cell is the row's own: a row's tick from its track's start is
// its tick in the song, since every track starts at tick 0.  The dTime cell
// is the row's own delta too, the number its track's bytes hold, not the
// ticks since the row before it in the merged list: so each cell stays
// what the track's own listing shows and what the file holds (a person
// repairing bytes reads the delta that is there), and the time between two
// rows of the merged list is the difference of their Tick cells.
//
// One cursor a track, each holding its next row, and a heap of them by
// (tick, track): the memory is a few hundred bytes a track, never the rows.
// The rows come a few at a time, as many as the caller asks for; State()
// is where the merge stands, from which another MergedRows goes on (for a
// window that makes its pages apart, or a walk that marks where stretches
// of rows start).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "smf/EventMeaning.h"
#include "smf/NoteGates.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"
#include "smf/TrackRows.h"

namespace listing {

// A track of a merge and where its rows stand.
struct MergeTrack {
    int track = 0;  // its number in the file, from 0
    smf::TrackBytes bytes;
    // The state its next row is made from: the track's start at tick 0 with
    // no running status, for a merge from the start.
    smf::RowState from;
    int row = 0;             // rows of it made before
    std::uint32_t note = 0;  // notes of it started before: the next one's number in its gates
    std::uint64_t songTick = 0;  // the ticks of from, added up without going round at 2^32
};

// What a merge makes besides each row's place: the meaning of each row
// (smf::EventMeaning), each note's length (smf::NoteGates, made for every
// track before the first row, four bytes a note), and each row's time and
// bar (the file's tempo and meter maps, made once).
struct MergeWants {
    bool meanings = false;
    bool gates = false;  // meanings too
    bool timing = false;
};

// Where a merge stands: the tracks that have rows left, each with the
// state its next row is made from, and the rows made so far.
struct MergeState {
    std::vector<MergeTrack> tracks;
    long long index = 0;
};

// What the tracks of a file share in a merge: the file's bytes, its
// layout, and what is made once for all of them.
struct MergeFile {
    std::shared_ptr<const std::uint8_t[]> bytes;
    int size = 0;
    const smf::FileLayout* layout = nullptr;  // the caller's, while a MergedRows is made
    // The timing of a track (from 0): the caller's, made once a file
    // (session::Session::timingOf); null to have each merge make its own.
    std::function<const smf::Timing*(int track)> timingOf;
};

// The tracks (numbers from 0, in any order, each once or more) of a file
// that have bytes to list, in the file's order, each from its start.
// Tracks the file declares but does not hold (a chunk at or past the end of
// the data) have no rows, as in a listing.
MergeState StartOfMerge(const MergeFile& file, const std::vector<int>& tracks);

// One row of the merged list.
struct MergedRow {
    int track = 0;         // its track's number, from 0
    int row = 0;           // its row in the track's listing, from 0
    long long index = 0;   // its row in the merged list, from 0
    int pos = 0;           // its first byte (the delta time) in the file's data
    std::uint32_t tick = 0;  // ticks from its track's start, added up modulo 2^32 as the listing adds them
    // The same ticks added up in 64 bits, which never go round: the order of
    // the merge, so that a track whose ticks pass 2^32 stays in order (as
    // a player, and mido, add them up).
    std::uint64_t songTick = 0;
    smf::DecoderState before;  // the state the track's listing read it under
    int kind = smf::kUnknownKind;  // the decoder's kind code
    int end = 0;                   // the byte after the event
    // With ViewTexts, the four cells of the track's listing, valid until
    // the next row; empty with NameTexts.
    smf::Row cells;
    smf::EventMeaning meaning;  // with MergeWants::meanings
    // With MergeWants::gates, for a note-on that starts a note: how long it
    // lasts (to the track's last row where nothing closes it).
    std::optional<smf::Gate> gate;
    const smf::TrackBytes* bytes = nullptr;  // its track's
    // The cursor the row came from (an index into State().tracks' order at
    // the start), for the time and the bar (TimeOf, BarOf).
    int cursor = 0;
};

// The tempo and meter maps and the note lengths of a merge's tracks, made
// once for every MergedRows that goes on from it.
struct MergeShared {
    // By track, in the order of the merge's tracks at its start.
    struct Track {
        int track = 0;
        const smf::Timing* timing = nullptr;  // one for every track in format 1
        std::shared_ptr<const smf::NoteGates> gates;
    };
    std::vector<Track> tracks;
    std::vector<std::unique_ptr<smf::Timing>> timings;  // those the merge made itself
    const Track* Of(int track) const;
};
// Made for the tracks of state, as wants asks.
std::shared_ptr<const MergeShared> MakeMergeShared(const MergeFile& file, const MergeState& state,
                                                   const MergeWants& wants);

// The merged rows, with their cells (smf::ViewTexts) or without (smf::NameTexts).
template <class Texts>
class MergedRows {
    static_assert(std::is_same_v<Texts, smf::ViewTexts> || std::is_same_v<Texts, smf::NameTexts>);
    static constexpr bool kCells = std::is_same_v<Texts, smf::ViewTexts>;

public:
    MergedRows(const MergeFile& file, const MergeState& from, MergeWants wants = {})
        : MergedRows(file, MergeState(from), wants, MakeMergeShared(file, from, wants)) {}
    // Goes on from a state of another merge of the same file, with what
    // that one made once (Shared()).
    MergedRows(const MergeFile& file, MergeState from, MergeWants wants,
               std::shared_ptr<const MergeShared> shared)
        : m_file(file.bytes), m_division(file.layout->division), m_wants(wants), m_shared(std::move(shared)) {
        if (m_wants.gates) m_wants.meanings = true;
        m_row.index = from.index;
        m_cursors.reserve(from.tracks.size());
        for (MergeTrack& t : from.tracks) {
            m_cursors.push_back(std::make_unique<Cursor>(std::move(t), m_division));
            Cursor& c = *m_cursors.back();
            const int at = static_cast<int>(m_cursors.size()) - 1;
            if (const MergeShared::Track* shared = m_shared ? m_shared->Of(c.track.track) : nullptr) {
                c.timing = shared->timing;
                c.gates = shared->gates.get();
            }
            c.Next();
            m_heap.push_back(at);
        }
        // Every cursor's first row is made: the heap in (tick, cursor) order.
        for (std::size_t i = m_heap.size() / 2; i-- > 0;) siftDown(i);
    }
    MergedRows(const MergedRows&) = delete;
    MergedRows& operator=(const MergedRows&) = delete;

    // Makes up to limit more rows, calling onRow(const MergedRow&) for each
    // in order; returns how many: fewer only at the end.
    template <class OnRow>
    int Make(int limit, OnRow&& onRow) {
        int made = 0;
        while (made < limit && !m_heap.empty()) {
            const int at = m_heap[0];
            Cursor& c = *m_cursors[static_cast<std::size_t>(at)];
            fill(c, at);
            onRow(static_cast<const MergedRow&>(m_row));
            ++m_row.index;
            ++made;
            ++c.track.row;
            if (c.rows.Ended()) {
                c.done = true;
                m_heap[0] = m_heap.back();
                m_heap.pop_back();
            } else {
                c.Next();
            }
            if (!m_heap.empty()) siftDown(0);
        }
        return made;
    }
    int Make(int limit) {
        return Make(limit, [](const MergedRow&) {});
    }

    bool Ended() const { return m_heap.empty(); }
    long long Rows() const { return m_row.index; }

    // Where the merge stands after the rows made: what another MergedRows
    // goes on from, with Shared().
    MergeState State() const {
        MergeState state;
        state.index = m_row.index;
        for (const auto& c : m_cursors) {
            if (c->done) continue;
            MergeTrack t = c->track;
            t.from.pos = c->pendingPos;
            t.from.absTime = c->absBefore;
            t.from.decoder = c->decoderBefore;
            t.from.eventName = std::string(c->nameBefore);
            t.songTick = c->songTick - (c->tick - static_cast<std::uint32_t>(c->absBefore));
            state.tracks.push_back(std::move(t));
        }
        return state;
    }
    const std::shared_ptr<const MergeShared>& Shared() const { return m_shared; }
    // The state after the last row of the merge's cursor-th track (in the
    // order of the state it started from), what a listing of that track
    // leaves for the next one: once Ended().
    smf::RowState TrackState(std::size_t cursor) const { return m_cursors[cursor]->rows.State(); }

    // A row's time in microseconds and its bar under the file's maps
    // (MergeWants::timing), none where they are not known (a division of 0,
    // bars under a time-code division).  For the rows in the order made.
    std::optional<long long> TimeOf(const MergedRow& row) {
        Cursor& c = *m_cursors[static_cast<std::size_t>(row.cursor)];
        if (!c.timing || !c.timing->time.Known()) return std::nullopt;
        return c.timing->time.MicrosAt(row.tick, c.timeHint);
    }
    std::optional<smf::MeterMap::Place> BarOf(const MergedRow& row) {
        Cursor& c = *m_cursors[static_cast<std::size_t>(row.cursor)];
        if (!c.timing || !c.timing->meter.Known()) return std::nullopt;
        return c.timing->meter.At(row.tick, c.barHint);
    }
    // A gate's time under the tempo map of its row's track, as
    // smf::GateMicros has it; rowMicros: the row's TimeOf, when the caller
    // has it.
    std::optional<long long> GateTimeOf(const MergedRow& row, const smf::Gate& gate,
                                        std::optional<long long> rowMicros = std::nullopt) {
        Cursor& c = *m_cursors[static_cast<std::size_t>(row.cursor)];
        if (!c.timing || !c.timing->time.Known()) return std::nullopt;
        const smf::TimeMap& time = c.timing->time;
        const std::uint64_t end = std::uint64_t{row.tick} + gate.length;
        const long long from = rowMicros ? *rowMicros : time.MicrosAt(row.tick, c.timeHint);
        // The ends of notes come nearly in order too: a hint of their own.
        const long long to = time.MicrosAt(end > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(end), c.gateHint);
        return to > from ? to - from : 0;
    }

private:
    struct Cursor {
        Cursor(MergeTrack t, int division)
            : track(std::move(t)), rows(track.bytes, division, track.from, track.from.pos == track.bytes.start),
              nameBefore(track.from.eventName), pendingName(track.from.eventName) {}
        // Makes the next row, which waits in the heap until its turn.
        void Next() {
            pendingPos = rows.Pos();
            absBefore = rows.AbsTime();
            decoderBefore = rows.Decoder();
            rows.Make(1, [this](const smf::Row& r) {
                nameBefore = pendingName;
                pendingName = r.name;
                cells = r;
            }, [](int, int) {});
            tick = static_cast<std::uint32_t>(rows.AbsTime());
            songTick += tick - static_cast<std::uint32_t>(absBefore);
        }

        MergeTrack track;  // from: as the merge started; row and note: counted on
        smf::TrackRows<Texts> rows;
        // The next row, made: its first byte, the state it was read under,
        // its tick and its cells.
        int pendingPos = 0;
        int absBefore = 0;
        smf::DecoderState decoderBefore;
        // The name shown before it (what State() hands on), and its own.
        // Both are the decoder's static texts or the rows' own first name.
        std::string_view nameBefore;
        std::string_view pendingName;
        smf::Row cells;
        std::uint32_t tick = 0;
        std::uint64_t songTick = track.songTick;  // of the row made
        bool done = false;
        const smf::Timing* timing = nullptr;
        const smf::NoteGates* gates = nullptr;
        std::size_t timeHint = 0;
        std::size_t barHint = 0;
        std::size_t gateHint = 0;
    };

    void fill(Cursor& c, int at) {
        MergedRow& r = m_row;
        r.track = c.track.track;
        r.row = c.track.row;
        r.pos = c.pendingPos;
        r.tick = c.tick;
        r.songTick = c.songTick;
        r.before = c.decoderBefore;
        r.kind = c.rows.LastKind();
        r.end = c.rows.Pos();
        r.cursor = at;
        r.bytes = &c.track.bytes;
        if constexpr (kCells) r.cells = c.cells;
        if (m_wants.meanings) r.meaning = smf::MeaningOfDecoded(c.track.bytes, r.pos, r.before, r.kind, r.end);
        r.gate.reset();
        if (c.gates && r.meaning.IsNoteStart()) {
            const auto lengths = c.gates->Lengths();
            const std::uint32_t note = c.track.note++;
            if (note < lengths.size()) {
                const std::uint32_t length = lengths[note];
                r.gate = length == smf::NoteGates::kOpenLength ? smf::Gate{c.gates->EndTick() - r.tick, false}
                                                               : smf::Gate{length, true};
            }
        }
    }

    // The heap's order: by tick, then by cursor (the tracks' order).
    bool before(int a, int b) const {
        const std::uint64_t ta = m_cursors[static_cast<std::size_t>(a)]->songTick;
        const std::uint64_t tb = m_cursors[static_cast<std::size_t>(b)]->songTick;
        return ta < tb || (ta == tb && a < b);
    }
    void siftDown(std::size_t i) {
        const std::size_t n = m_heap.size();
        const int item = m_heap[i];
        while (true) {
            std::size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && before(m_heap[child + 1], m_heap[child])) ++child;
            if (!before(m_heap[child], item)) break;
            m_heap[i] = m_heap[child];
            i = child;
        }
        m_heap[i] = item;
    }

    std::shared_ptr<const std::uint8_t[]> m_file;  // held while the cursors read it
    int m_division;
    MergeWants m_wants;
    std::shared_ptr<const MergeShared> m_shared;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    std::vector<int> m_heap;  // cursors with a row made, by (tick, cursor)
    MergedRow m_row;
};

}  // namespace listing
