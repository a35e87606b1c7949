#include "listing/MergedRows.h"

#include <algorithm>

namespace listing {

MergeState StartOfMerge(const MergeFile& file, const std::vector<int>& tracks) {
    std::vector<int> chosen = tracks;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    MergeState state;
    const smf::FileLayout& layout = *file.layout;
    for (const int track : chosen) {
        if (track < 0 || static_cast<std::size_t>(track) >= layout.trackChunks.size()) continue;
        const smf::TrackChunk& chunk = layout.trackChunks[static_cast<std::size_t>(track)];
        if (!layout.HasBytes(chunk)) continue;
        MergeTrack t;
        t.track = track;
        t.bytes = {file.bytes.get(), file.size, chunk.start, chunk.end};
        t.from.StartTrack(chunk.start);
        state.tracks.push_back(std::move(t));
    }
    return state;
}

const MergeShared::Track* MergeShared::Of(int track) const {
    const auto at = std::lower_bound(tracks.begin(), tracks.end(), track,
                                     [](const Track& t, int n) { return t.track < n; });
    return at != tracks.end() && at->track == track ? &*at : nullptr;
}

std::shared_ptr<const MergeShared> MakeMergeShared(const MergeFile& file, const MergeState& state,
                                                   const MergeWants& wants) {
    auto shared = std::make_shared<MergeShared>();
    if (!wants.timing && !wants.gates) return shared;
    const smf::FileLayout& layout = *file.layout;
    for (const MergeTrack& t : state.tracks) {
        MergeShared::Track s;
        s.track = t.track;
        if (wants.timing) {
            if (file.timingOf) {
                s.timing = file.timingOf(t.track);
            } else {
                // Format 1 times every track by the tempo events of all of
                // them: one timing; the other formats each track by its own.
                if (!smf::TimingIsShared(layout) || shared->timings.empty())
                    shared->timings.push_back(std::make_unique<smf::Timing>(
                        smf::TimingOfTrack(layout, file.bytes.get(), file.size, t.track)));
                s.timing = shared->timings.back().get();
            }
        }
        if (wants.gates) {
            // The notes of the rows the track's cursor makes: from the state
            // it starts from, or, for a merge that goes on from the middle,
            // from the track's start, as the merge read it.
            smf::RowState start = t.from;
            if (t.row > 0) {
                start = {};
                start.StartTrack(t.bytes.start);
            }
            s.gates = std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(file.bytes, t.bytes, start));
        }
        shared->tracks.push_back(std::move(s));
    }
    std::sort(shared->tracks.begin(), shared->tracks.end(),
              [](const MergeShared::Track& a, const MergeShared::Track& b) { return a.track < b.track; });
    return shared;
}

}  // namespace listing
