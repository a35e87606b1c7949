#include "roll/model/Cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace roll {

namespace {

// The first free cell at or after x, with the path to it halved.
inline std::int32_t FreeFrom(std::int32_t* next, std::int32_t x) {
    while (next[x] != x) {
        next[x] = next[next[x]];
        x = next[x];
    }
    return x;
}

}  // namespace

void Cells::Make(const Picture& picture, const View& view, const Shown& shown) {
    m_columns = std::max(view.columns, 0);
    m_rows = std::max(view.Rows(), 0);
    m_notesInView = 0;
    m_cells.assign(static_cast<std::size_t>(m_columns) * m_rows, 0);
    m_openEnds.assign(static_cast<std::size_t>(m_rows), -1);
    if (m_columns == 0 || m_rows == 0 || !(view.ticksPerColumn > 0) || !shown.notes) return;
    const std::size_t stride = static_cast<std::size_t>(m_columns) + 1;
    m_next.resize(stride * m_rows);
    for (int r = 0; r < m_rows; ++r) {
        std::int32_t* next = m_next.data() + stride * r;
        std::iota(next, next + stride, 0);
    }
    const double from = std::max(0.0, std::floor(view.startTick));
    const double to = std::ceil(view.TickOf(m_columns));
    if (!(to > from)) return;
    const int lastColumn = m_columns - 1;
    const double perColumn = 1.0 / view.ticksPerColumn;
    // Each note's row by its key and channel (the low 11 bits of its info),
    // -1 for a channel not shown or a key outside the view: one look-up for
    // both.
    std::array<std::int16_t, 2048> rowOf;
    for (int i = 0; i < 2048; ++i) {
        const int key = i & 0x7F, channel = (i >> 7) + 1;
        rowOf[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            shown.ShowsChannel(channel) && key >= view.lowKey && key <= view.highKey ? view.highKey - key : -1);
    }
    std::size_t inView = 0;
    picture.ForEachBackward(
        static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to),
        [&](std::size_t note, std::uint32_t tick, std::uint64_t end, Picture::Bits bits) {
            const int row = rowOf[bits.info & 0x7FF];
            if (row < 0) return true;
            ++inView;
            const ColumnSpan span = SpanOf(view, perColumn, tick, end);
            const int x0 = span.first, x1 = span.last;
            if (x0 > lastColumn) return true;
            std::int32_t* next = m_next.data() + stride * static_cast<std::size_t>(row);
            // All of the note's cells filled by later notes: most notes, far
            // out, where a column holds many.
            if (next[x0] > x1) return true;
            const int channel = bits.Channel();
            const bool open = bits.Open();
            const int colour = shown.byTrack ? picture.TrackOf(note) % 16 : channel - 1;
            const auto value = static_cast<std::uint16_t>(
                cell::kFilled | colour | ((bits.Velocity() >> 4) << cell::kShadeShift) | (open ? cell::kOpen : 0));
            std::uint16_t* cells = m_cells.data() + static_cast<std::size_t>(row) * m_columns;
            std::int32_t x = FreeFrom(next, x0);
            if (x == x0 && span.startsHere && x1 - x0 >= 2) {
                cells[x] = value | cell::kStart;
                next[x] = x + 1;
                x = FreeFrom(next, x + 1);
            }
            while (x <= x1) {
                cells[x] = value;
                next[x] = x + 1;
                x = FreeFrom(next, x + 1);
            }
            // Every cell of the span now leads to the first free one past it
            // in one step: a note never closed fills a whole row at once,
            // and each note under it asks from its own start.
            for (std::int32_t y = x0; y < x && next[y] != x;) {
                const std::int32_t up = next[y];
                next[y] = x;
                y = up;
            }
            if (open && view.ColumnOf(static_cast<double>(end), perColumn) <= m_columns)
                m_openEnds[static_cast<std::size_t>(row)] = std::max(m_openEnds[static_cast<std::size_t>(row)], x1);
            return true;
        });
    m_notesInView = inView;
}

}  // namespace roll
