#pragma once
// The bar lines of a piano roll's view, under the time signatures: every
// bar's where they stand at least barSpacing columns apart, else every
// second, fourth, eighth ... bar's (counted from bar 1, so the lines drawn
// stay on the same bars while the view scrolls); and where every bar has its
// line and a bar's beats stand at least beatSpacing columns apart, the beat
// lines between.  None without a meter (a time-code division).

#include <cstdint>
#include <vector>

#include "roll/model/Cells.h"
#include "smf/TempoMap.h"

namespace roll {

struct BarLine {
    std::uint64_t tick;
    long long bar;  // from 1
};

struct BarLines {
    std::vector<BarLine> bars;  // in view, by tick
    long long step = 1;         // the bars a line stands for
    // Each column's line under the notes: 0 none, 1 a beat's, 2 a bar's.
    std::vector<std::uint8_t> columns;
};

BarLines BarLinesOf(const smf::MeterMap& meter, const View& view, int barSpacing, int beatSpacing);

}  // namespace roll
