#pragma once
// A piano roll's notes at one zoom, as cells: a column of cells for each
// column of pixels, a row for each key shown, each cell the colour, shade
// and kind of the note on top there (the last in row order, as notes drawn
// one over another in row order would show it).
//
// However many notes fall into a column, each cell is set once: the notes
// are taken from the last back, and each fills only the cells of its span
// that no later note has filled (the next free cell of a row found through
// a disjoint-set forest with path halving).  So a column is as dense as its
// notes at any zoom, and the cost is the notes in view plus the cells, not
// the notes' lengths in pixels: a note never closed spans every column
// after its start.  For a million notes, 4.31 ms for the whole track where
// looking at every cell of every note's span took 105 ms, 1.54 ms against
// 178 ms at the closest zoom (bench/NOTES.md, "The piano roll").  Notes
// that no note of their block reaches into view from are not looked at
// (roll::Picture::ForEachBackward).
//
// Plain C++; made on the caller's thread, kept for the paints until the
// view changes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "roll/model/Picture.h"

namespace roll {

// What part of a picture is drawn, and how large.
struct View {
    double startTick = 0;       // at the left edge of column 0
    double ticksPerColumn = 1;  // > 0
    int columns = 0;
    int lowKey = 0;     // the bottom row's key
    int highKey = 127;  // the top row's (row 0)
    int Rows() const { return highKey - lowKey + 1; }
    // The column that holds tick (may be outside [0, columns)), with
    // perColumn = 1 / ticksPerColumn: a product, not a quotient, in the
    // loop over every note.
    double ColumnOf(double tick, double perColumn) const { return (tick - startTick) * perColumn; }
    double ColumnOf(double tick) const { return ColumnOf(tick, 1.0 / ticksPerColumn); }
    double TickOf(double column) const { return startTick + column * ticksPerColumn; }
    bool operator==(const View&) const = default;
};

// Which notes are drawn, and what their colour tells.
struct Shown {
    bool notes = true;                // the filter shows notes
    std::uint16_t channels = 0xFFFF;  // bit c - 1 for channel c
    bool byTrack = false;             // colour by track (else by channel)
    bool operator==(const Shown&) const = default;
    bool ShowsChannel(int channel) const { return notes && ((channels >> (channel - 1)) & 1u); }
};

// A cell's bits: 0 for no note, else kFilled with the colour (the channel
// less one, or the track's number modulo 16), the shade (velocity / 16),
// whether the note is never closed, and whether its note-on is in this
// cell (marked when the note spans three cells or more, so that notes one
// after another on a key stay apart).
namespace cell {
constexpr std::uint16_t kFilled = 0x8000;
constexpr std::uint16_t kColourMask = 0x000F;
constexpr int kShadeShift = 4;
constexpr std::uint16_t kShadeMask = 0x0070;
constexpr std::uint16_t kOpen = 0x0080;
constexpr std::uint16_t kStart = 0x0100;
inline int Colour(std::uint16_t c) { return c & kColourMask; }
inline int Shade(std::uint16_t c) { return (c & kShadeMask) >> kShadeShift; }
}  // namespace cell

// The columns a note of ticks [tick, end) covers in a view (perColumn as
// for View::ColumnOf): first to last,
// none where first is past the view's last column; startsHere when its
// note-on is in view.  What Cells::Make draws each note over, and what a
// question about a column asks.
struct ColumnSpan {
    int first;
    int last;
    bool startsHere;
};
inline ColumnSpan SpanOf(const View& view, double perColumn, std::uint32_t tick, std::uint64_t end) {
    const double x0f = view.ColumnOf(tick, perColumn);
    const double x1f = view.ColumnOf(static_cast<double>(end), perColumn);
    const int lastColumn = view.columns - 1;
    const int x0 = x0f <= 0 ? 0 : x0f >= view.columns ? view.columns : static_cast<int>(x0f);
    // x1f rounded up, less one (without std::ceil, a call where the
    // processor has no rounding instruction).
    int x1 = lastColumn;
    if (x1f < view.columns) {
        x1 = x1f <= 0 ? -1 : static_cast<int>(x1f);
        if (x1 == x1f) --x1;
        if (x1 < x0) x1 = x0;
    }
    return {x0, x1, x0f >= 0};
}

class Cells {
public:
    void Make(const Picture& picture, const View& view, const Shown& shown);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    const std::uint16_t* Row(int row) const { return m_cells.data() + static_cast<std::size_t>(row) * m_columns; }
    std::uint16_t At(int column, int row) const { return Row(row)[column]; }
    // For each row, the last column of a shown note never closed that ends
    // in view (at its track's end), or -1: where the picture marks it.
    const std::vector<int>& OpenEnds() const { return m_openEnds; }
    // The notes drawn (in view and shown), for the benchmark.
    std::size_t NotesInView() const { return m_notesInView; }

private:
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::uint16_t> m_cells;
    std::vector<std::int32_t> m_next;  // each row's columns + 1: the next free cell at or after
    std::vector<int> m_openEnds;
    std::size_t m_notesInView = 0;
};

}  // namespace roll
