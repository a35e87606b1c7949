#pragma once
// The lines of a long track made on several threads, written in order.
//
// Where an event starts, and what a running-status byte continues, is known
// only from the events before it, so one thread walks the track without
// making any texts and marks where each stretch of rows starts, with the
// state a listing carries from row to row there (as listing::TrackPages'
// walk does for the window).  Workers make the lines of the stretches from
// those states with the window's row maker (smf::TrackRows), the calling
// thread writes them in order (work/OrderedWork.h).  The walk keeps at most
// a few stretches ahead of what has been written, so the memory held stays
// a few megabytes whatever the track's length.  For a track of a million
// events this takes the wall time to about a third (bench/NOTES.md,
// "tarvok-list").

#include <optional>

#include "cli/LineStyle.h"
#include "cli/Output.h"
#include "smf/TrackRows.h"

namespace cli {

struct StretchShape {
    int rowsPerStretch = 16384;  // as many as the window's stretches
    // Stretches made or being made besides the one being written; 0: two
    // for each worker, so that a worker held up does not stop the others.
    int stretchesAhead = 0;
};

// Tracks of at least this many bytes are listed on threads.  Shorter ones
// are made faster on the calling thread than threads start.
constexpr long long kThreadedFrom = 256 * 1024;

// Writes the lines of the track's rows from `from` to out, made by workers
// threads (work::Workers()), and returns the state after the last row.
// Nothing (and nothing written) when no thread could be had: the caller
// lists the track itself.  The first failure of a thread (out of memory) is
// thrown here.
std::optional<smf::RowState> WriteLinesOnThreads(const smf::TrackBytes& track, int division, const smf::RowState& from,
                                                 const LineStyle& style, Output& out, unsigned workers,
                                                 const StretchShape& shape = {});

}  // namespace cli
