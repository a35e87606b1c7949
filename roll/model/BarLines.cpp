/*
 * Works in two passes: it first picks a step, doubling it until the bars in view fit, then walks
 * the bars by that step. Each bar is recorded with its tick and marked in its column. Beats are
 * marked within the same walk, while the step is still 1.
 */
#include "roll/model/BarLines.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace roll {

BarLines BarLinesOf(const smf::MeterMap& meter, const View& view, int barSpacing, int beatSpacing) {
    BarLines out;
    // Sized before the early return, so a caller can index the columns even without a meter.
    out.columns.assign(static_cast<std::size_t>(std::max(view.columns, 0)), 0);
    if (!meter.Known() || view.columns <= 0 || !(view.ticksPerColumn > 0)) return out;
    const auto clampTick = [](double t) {
        return static_cast<std::uint32_t>(std::clamp(t, 0.0, static_cast<double>(UINT32_MAX)));
    };
    const double endTick = view.TickOf(view.columns);
    const long long first = meter.At(clampTick(view.startTick)).bar;
    const long long last = meter.At(clampTick(endTick)).bar;
    while ((last - first + 1) / out.step * barSpacing > view.columns && out.step < (1LL << 40)) out.step *= 2;
    const auto mark = [&](std::uint64_t tick, std::uint8_t kind) {
        // Floored, not truncated: a tick just left of the view gives -1, not column 0.
        const double x = std::floor(view.ColumnOf(static_cast<double>(tick)));
        if (x >= 0 && x < view.columns) {
            std::uint8_t& line = out.columns[static_cast<std::size_t>(x)];
            line = std::max(line, kind);
        }
    };
    // With step 4 and first 7, 7 - 6 % 4 starts the walk at bar 5, then 9, 13.
    for (long long bar = first - (first - 1) % out.step; bar <= last; bar += out.step) {
        const std::uint64_t tick = meter.TickOf(bar, 1, 0);
        if (tick >= smf::kNoTick || static_cast<double>(tick) >= endTick) break;
        if (static_cast<double>(tick) >= view.startTick) {
            out.bars.push_back({tick, bar});
            mark(tick, 2);
        }
        if (out.step != 1) continue;
        const std::uint64_t next = meter.TickOf(bar + 1, 1, 0);
        const std::uint64_t second = meter.TickOf(bar, 2, 0);
        // A bar of one beat has its second at or past the next bar.
        if (second >= next || static_cast<double>(second - tick) / view.ticksPerColumn < beatSpacing) continue;
        // A bar of more than 256 beats has lines for its first 256.
        for (long long beat = 2; beat <= 256; ++beat) {
            const std::uint64_t at = meter.TickOf(bar, beat, 0);
            if (at >= next) break;
            mark(at, 1);
        }
    }
    return out;
}

}  // namespace roll
