#include "cli/StretchLines.h"

#include <string_view>
#include <utility>
#include <vector>

#include "rows/SavedLine.h"
#include "work/OrderedWork.h"

namespace cli {

std::optional<smf::RowState> WriteLinesOnThreads(const smf::TrackBytes& track, int division, const smf::RowState& from,
                                                 const LineStyle& style, Output& out, unsigned workers,
                                                 const StretchShape& shape) {
    if (workers == 0) return std::nullopt;
    // A stretch: where it starts and what it holds, and its lines.
    struct Slot {
        explicit Slot(const LineStyle& style) : lines(style.NewBatch()) {}
        smf::RowState from;
        int rows = 0;
        bool last = false;  // the track's last rows
        files::LineBatch lines;
        smf::RowState after;  // for the last stretch: the state after its last row
    };
    const size_t ahead = shape.stretchesAhead > 0 ? static_cast<size_t>(shape.stretchesAhead) : 2 * size_t{workers};
    // Each worker writes its stretch's lines at every row: the slots on
    // lines of their own (work/OrderedWork.h, OwnLines).
    std::vector<work::OwnLines<Slot>> slots;
    slots.reserve(ahead + 1);
    for (size_t i = 0; i <= ahead; ++i) slots.emplace_back(style);

    // The walk's own: it moves at every row (work/OrderedWork.h, OwnLines).
    work::OwnLines<smf::TrackRows<smf::NameTexts>> walker(track, division, from, true);
    const auto mark = [&](size_t s) {
        smf::TrackRows<smf::NameTexts>& names = walker.value;
        Slot& slot = slots[s].value;
        slot.from = names.State();
        slot.rows = names.Make(shape.rowsPerStretch);
        slot.last = names.Ended();
        return slot.last;
    };
    const auto make = [&](const work::OrderedWork::Job& job) {
        Slot& slot = slots[job.slot].value;
        slot.lines.Clear();
        smf::TrackRows<smf::ViewTexts> rows(track, division, slot.from, job.item == 0);
        rows.Make(
            slot.rows,
            [&](const smf::Row& row) {
                const std::string_view cells[rows::kSavedCells] = {row.position, row.delta, row.name, row.value};
                AppendLine(slot.lines, cells, style);
            },
            [](int, int) {});
        if (slot.last) slot.after = rows.State();
        job.HandOver();
    };
    work::OrderedWork work(slots.size(), mark, make, workers);
    if (!work.Started()) return std::nullopt;

    smf::RowState after;
    while (const std::optional<work::OrderedWork::Part> part = work.Next()) {
        // A made stretch is this thread's until the next one is asked for.
        Slot& slot = slots[part->slot].value;
        out.PutLarge(slot.lines.View());
        if (slot.last) after = std::move(slot.after);
        if (out.Failed()) break;
    }
    return after;
}

}  // namespace cli
