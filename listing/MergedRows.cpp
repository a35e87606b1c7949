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
    const bool timingShared = smf::TimingIsShared(layout);
    // The notes of the rows each track's cursor makes: from the state it
    // starts from, or, for a merge that goes on from the middle, from the
    // track's start, as the merge read it.
    const auto gateStart = [](const MergeTrack& t) {
        smf::RowState start = t.from;
        if (t.row > 0) {
            start = {};
            start.StartTrack(t.bytes.start);
        }
        return start;
    };
    // The tempo and meter maps are read in the walk that pairs the notes
    // where that walk reads every track the maps are made of from its
    // start: one walk of each track fewer, a twentieth of the processor time
    // of a merge's JSON lines (bench/NOTES.md, "rows for scripts").
    bool marksInWalk = wants.timing && wants.gates;
    for (const MergeTrack& t : state.tracks)
        marksInWalk = marksInWalk && smf::ReadsAsMarks(gateStart(t), t.bytes);
    if (marksInWalk && timingShared) {
        // Every track that holds bytes, each once (the state's tracks are
        // in the file's order, each once).
        std::size_t walked = 0;
        for (std::size_t i = 0; i < layout.trackChunks.size(); ++i) {
            if (!layout.HasBytes(layout.trackChunks[i])) continue;
            marksInWalk = marksInWalk && walked < state.tracks.size() &&
                          state.tracks[walked].track == static_cast<int>(i);
            ++walked;
        }
        marksInWalk = marksInWalk && walked == state.tracks.size();
    }
    std::vector<smf::TrackMarks> marks(marksInWalk ? state.tracks.size() : 0);
    for (std::size_t i = 0; i < state.tracks.size(); ++i) {
        const MergeTrack& t = state.tracks[i];
        MergeShared::Track s;
        s.track = t.track;
        if (wants.gates) {
            s.gates = std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(
                file.bytes, t.bytes, gateStart(t), nullptr, {}, marksInWalk ? &marks[i] : nullptr));
        }
        shared->tracks.push_back(std::move(s));
    }
    if (wants.timing && marksInWalk) {
        if (timingShared) {
            // Format 1: every track's marks in the file's order, so that of
            // two at one tick the later track's holds.
            smf::TrackMarks all;
            for (const smf::TrackMarks& m : marks) {
                all.tempos.insert(all.tempos.end(), m.tempos.begin(), m.tempos.end());
                all.meters.insert(all.meters.end(), m.meters.begin(), m.meters.end());
                all.keys.insert(all.keys.end(), m.keys.begin(), m.keys.end());
            }
            shared->timings.push_back(
                std::make_unique<smf::Timing>(smf::TimingOfMarks(layout.division, std::move(all))));
            for (MergeShared::Track& s : shared->tracks) s.timing = shared->timings.back().get();
        } else {
            for (std::size_t i = 0; i < marks.size(); ++i) {
                shared->timings.push_back(
                    std::make_unique<smf::Timing>(smf::TimingOfMarks(layout.division, std::move(marks[i]))));
                shared->tracks[i].timing = shared->timings.back().get();
            }
        }
    } else if (wants.timing) {
        for (std::size_t i = 0; i < state.tracks.size(); ++i) {
            const MergeTrack& t = state.tracks[i];
            MergeShared::Track& s = shared->tracks[i];
            if (file.timingOf) {
                s.timing = file.timingOf(t.track);
            } else {
                // Format 1 times every track by the tempo events of all of
                // them: one timing; the other formats each track by its own.
                if (!timingShared || shared->timings.empty())
                    shared->timings.push_back(std::make_unique<smf::Timing>(
                        smf::TimingOfTrack(layout, file.bytes.get(), file.size, t.track)));
                s.timing = shared->timings.back().get();
            }
        }
    }
    std::sort(shared->tracks.begin(), shared->tracks.end(),
              [](const MergeShared::Track& a, const MergeShared::Track& b) { return a.track < b.track; });
    return shared;
}

}  // namespace listing
