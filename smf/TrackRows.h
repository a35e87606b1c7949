#pragma once
// The rows of a track, as a listing makes them: one row per event, from the
// track's first event to the end of its chunk.  Each row is the event's
// position, its delta time, its name and its value.  This is the one place
// that knows how a listing reads a track: what a row is, what ends the
// listing, and where the progress bar moves.  The listing on the window's
// thread and the listing on several threads both make their rows here, a
// stretch of rows at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"
#include "smf/RowCells.h"

namespace smf {

// A track in the loaded data: its first byte, and the end of its chunk.
struct TrackBytes {
    const std::uint8_t* data = nullptr;  // size bytes
    int size = 0;
    long long start = 0;
    long long end = 0;
};

// What a listing carries from one row to the next: the state it starts
// from, the state each stretch of rows starts from, and the state it ends
// with.  Running status, the last kind and the name carry on from one
// listing to the next, also across files.
struct RowState {
    int pos = 0;      // the cursor
    int absTime = 0;  // the ticks from the start of the track
    DecoderState decoder;
    // The last event's name, shown again by an event under running status.
    // Its own text: a state outlives the rows it came from and the caller
    // that handed it over.
    std::string eventName;

    // Starts a listing of the track whose first byte is start: from there,
    // at tick 0, with the running status, the last kind and the name this
    // state carries on from the listing before.
    void StartTrack(long long start) {
        pos = static_cast<int>(start);
        absTime = 0;
    }
};

// The four cells of a row, valid until the next row is made.
struct Row {
    std::string_view position;
    std::string_view delta;
    std::string_view name;
    std::string_view value;
};

// The progress bar shows (cursor - start) * 100 / span after every row but
// the track's last.  Rather than dividing at every row, this knows the
// cursor at which that percentage next changes.
class ProgressSteps {
public:
    // For rows from pos on; first: pos is the track's start and no row has
    // been made, so the first row always sets the bar.
    ProgressSteps(const TrackBytes& track, long long pos, bool first)
        : m_start(track.start), m_span(track.end - track.start) {
        if (first) {
            m_nextAt = m_start;
        } else {
            m_percent = percentAt(pos);
            m_nextAt = nextAt();
        }
    }

    // After a row that is not the track's last, with the cursor at pos: true
    // when the bar moves there, to percent().
    bool Step(long long pos) {
        if (pos < m_nextAt) return false;
        m_percent = percentAt(pos);
        m_nextAt = nextAt();
        return true;
    }
    int Percent() const { return m_percent; }

private:
    int percentAt(long long pos) const { return static_cast<int>((pos - m_start) * 100 / m_span); }
    // The first cursor with (cursor - start) * 100 >= (percent + 1) * span.
    long long nextAt() const { return m_start + ((m_percent + 1) * m_span + 99) / 100; }

    long long m_start;
    long long m_span;  // never 0 where Step runs: a row past an empty chunk is its last
    int m_percent = 0;
    long long m_nextAt = 0;
};

// Makes the rows of a track from a given state on, as many at a time as the
// caller asks for.  With ViewTexts every row has its four cells; with
// NameTexts no cell is made, and only the cursor, the ticks and the state
// move: a walk that finds where stretches of rows start.
template <class Texts>
class TrackRows {
    static_assert(std::is_same_v<Texts, ViewTexts> || std::is_same_v<Texts, NameTexts>);
    static constexpr bool kCells = std::is_same_v<Texts, ViewTexts>;

public:
    // The rows keep their own copy of the name they start with: from may go
    // once they are made.
    TrackRows(const TrackBytes& track, int division, const RowState& from, bool first)
        : m_track(track), m_positions(division), m_at{from.pos, from.absTime, from.decoder}, m_fromName(from.eventName),
          m_progress(track, from.pos, first) {
        m_texts.name = m_fromName;
    }
    // The name in view may be the rows' own.
    TrackRows(const TrackRows&) = delete;
    TrackRows& operator=(const TrackRows&) = delete;

    // Makes up to limit more rows and returns how many it made: fewer only
    // when the track ended.  For every row, onRow(const Row&), with empty
    // cells for NameTexts (Pos(), AbsTime() and LastKind() tell where the
    // row left the state); after every row that moves the bar,
    // onStep(i, percent), i counting the rows of this call from 0.
    template <class OnRow, class OnStep>
    int Make(int limit, OnRow&& onRow, OnStep&& onStep) {
        int made = 0;
        while (made < limit && !m_ended) {
            const int passStart = m_at.pos;
            ByteReader reader(m_track.data, m_track.size, m_at.pos);
            const int delta = static_cast<int>(reader.VarLen());
            // Ticks add up modulo 2^32, as the 32-bit counter of the format's
            // own players does; a time past 2^31 reads as negative.
            m_at.absTime = static_cast<int>(static_cast<unsigned>(m_at.absTime) + static_cast<unsigned>(delta));
            DecodeEventAt(reader, m_at.decoder, m_texts);
            m_at.pos = reader.Pos();
            if constexpr (kCells)
                onRow(Row{m_positions.Text(m_at.absTime), m_deltas.Text(delta), m_texts.name, m_texts.value});
            else
                onRow(Row{});
            ++made;
            // The end-of-track event is not looked for: only the chunk's end
            // ends the listing.  A cursor that did not move on would never
            // get there.
            m_ended = m_at.pos >= m_track.end || m_at.pos <= passStart;
            if (!m_ended && m_progress.Step(m_at.pos)) onStep(made - 1, m_progress.Percent());
        }
        return made;
    }
    // Rows without cells, for NameTexts.
    int Make(int limit) {
        return Make(limit, [](const Row&) {}, [](int, int) {});
    }

    bool Ended() const { return m_ended; }
    // After the last row made.
    RowState State() const { return {m_at.pos, m_at.absTime, m_at.decoder, std::string(m_texts.name)}; }
    // Parts of the state, without a copy of the name: the cursor (the first
    // byte of the next row), the ticks of the last row and its kind.
    int Pos() const { return m_at.pos; }
    int AbsTime() const { return m_at.absTime; }
    int LastKind() const { return m_at.decoder.lastKind; }
    // The decoder state after the last row: the one the next row is read under.
    const DecoderState& Decoder() const { return m_at.decoder; }
    int Percent() const { return m_progress.Percent(); }

private:
    // Where the rows are; the name is in m_texts.
    struct Cursor {
        int pos;
        int absTime;
        DecoderState decoder;
    };

    TrackBytes m_track;
    PositionCells m_positions;
    NumberCells m_deltas;
    Cursor m_at;
    const std::string m_fromName;
    Texts m_texts;
    ProgressSteps m_progress;
    bool m_ended = false;
};

}  // namespace smf
