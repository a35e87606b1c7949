#pragma once
// What the program knows of the file open now and of its listing: the
// loaded file (LoadedFile.h), the track listed now, the state the listing
// carried in and the state it left, where its rows stand in the track
// (listing::RowPlaces) and the track's timing, made once.  The window holds
// one, and tarvok-list one a file; the window's tools read it.
//
// A listing starts here (startListing), in one way for both: at the
// chunk's first byte at tick 0, with the running status, the last kind and
// the last event's name that the listing before left, also across files;
// and with it, off the caller's thread, the making of the track's timing
// (TimingJob.h).  How long its notes last and the class of each of its rows
// are made once a listing, when first asked for (makeNotes: ListingNotes.h).
//
// Plain C++, on one thread (a listing's threads get their own copy of the
// state it starts from, and share the file's bytes, as does the thread that
// makes a long listing's notes; a timing's thread has its own copy of the
// file's layout).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "encoding/TextReading.h"
#include "listing/MergedRows.h"
#include "listing/RowPlaces.h"
#include "session/ListingNotes.h"
#include "session/LoadedFile.h"
#include "smf/TempoMap.h"
#include "smf/TrackRows.h"

namespace session {

// The listing of a track, or the last one.
struct Listing {
    int track = -1;        // listed now (from 0); -1: none of the file open now
    bool running = false;  // from startListing to endListing
    smf::RowState carried;  // what its first row was made from
    // After the last row the listing put in the list (as far as it got):
    // where the next listing carries on from.
    smf::RowState left;
    // Where the rows in the list stand: the state each page started from.
    listing::RowPlaces places;
    // A merged listing's tracks (from 0, in order; track is the first of
    // them), and the track of each of its rows, two bytes a row: empty for
    // a listing of one track.  In blocks, which never move as rows come (a
    // vector's doubling would copy them all and hold them twice for a
    // moment: 400 MB at 10^8 rows).
    std::vector<int> merged;
    std::deque<std::uint16_t> rowTracks;
};

// Where a merged listing starts: each chosen track's start, and the file
// they are merged from.
struct MergedStart {
    listing::MergeFile file;
    listing::MergeState from;
};

// Where a listing starts: the track's bytes, the division its positions
// count by, and the state its first row is made from.
struct ListingStart {
    smf::TrackBytes bytes;
    int division = 0;
    smf::RowState from;
};

class TimingJob;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const LoadedFile& file() const { return m_file; }
    const Listing& listing() const { return m_listing; }

    // A file in place of the one before: no track of it is listed yet.  A
    // listing that runs goes on to its end (the window stops it); what it
    // leaves is what the next listing carries on from.
    void open(LoadedFile file);
    // No file any more (the window closes).
    void close();

    // Starts a listing of track (from 0): the state its first row is made
    // from, and where its rows will stand.  None, with no track listed, for
    // a track with no bytes to list (a chunk at or past the data's end: a
    // file that declares more tracks than it holds) or none at all.
    std::optional<ListingStart> startListing(int track);
    // Starts a merged listing of tracks (from 0, in any order; each chosen
    // once) in time order (listing/MergedRows.h): each track from its own
    // start with no running status.  It neither takes nor leaves the state
    // the one-track listings carry from one to the next.  None, with no
    // track listed, where no chosen track has bytes to list.
    std::optional<MergedStart> startMergedListing(const std::vector<int>& tracks);
    // The merged listing put rows [firstRow, firstRow + tracks.size()) into
    // the list, of these tracks, the merge standing at from before them
    // (kept only where the row places ask for it), the first at firstTick.
    void addMergedPage(int firstRow, const std::vector<std::uint16_t>& tracks, const listing::MergeState& from,
                       std::uint64_t firstTick);
    // Whether the listing is a merged one.
    bool merged() const { return !m_listing.merged.empty(); }
    // The track (from 0) of a row of the listing.
    int trackOfRow(int row) const;
    // The listing put rows [firstRow, firstRow + rows) into the list, made
    // from the state from (RowPlaces::addPage).
    void addPage(int firstRow, int rows, const smf::RowState& from);
    // The listing is over, and left this state after its last row (a
    // merged listing leaves the state that was left before it).
    void endListing(smf::RowState left);
    void endMergedListing();

    // The timing of the track listed now (its tempo and meter maps), once a
    // file where every track has the same; null when no track is listed,
    // and for a merged listing of tracks that each have their own (format
    // 2: their times and bars are not the song's).
    // Made the first time it is asked for; or, where the timings are made
    // beside the listings (makeTimingsBeside), from the listing's start on a
    // thread of its own, and null while it is being made: it never waits.
    const smf::Timing* timing() const;
    // Whether the timing of the track listed now is being made.
    bool timingPending() const;
    // The timing, waited for while it is being made (for what has nothing
    // else to do meanwhile: tests, the fuzz targets).
    const smf::Timing* waitForTiming() const;
    // From now until close() (the window: tarvok-list has no use for them),
    // each listing's start also starts making the track's timing on a thread
    // of its own (TimingJob.h); ready() is called each time one has been
    // made, on the thread that made it (the caller's, when no thread could
    // be had).
    void makeTimingsBeside(std::function<void()> ready);
    // The timing of any track of the file (from 0), as timing() has it for
    // the track listed, waited for or made on the caller's thread (for
    // tarvok-list's merged rows); null without a file or such a track.
    const smf::Timing* timingOf(int track) const;
    // What the file's texts together read as, for 自動
    // (encoding::FindFileReading of smf::ReadFileTexts): weighed the first
    // time it is asked for, once a file; Reading::Auto without a file.
    encoding::Reading fileReading() const;

    // The notes' lengths and the rows' classes of the listing (its whole
    // track, from the state it carried in, whether its rows are all in the
    // list yet or not), made once a listing: the first call starts them,
    // the others do nothing.  A track of the listing's threadedFrom bytes
    // or more has them made on a thread of its own, and done is called on
    // that thread once they are; a shorter one has them made before this
    // returns (and done called first).  Nothing without a listing.
    void makeNotes(std::function<void()> done = {});
    // Whether makeNotes was called for the listing.
    bool notesAsked() const { return m_notesJob != nullptr; }
    // The notes once made; null before, and without a listing.
    const ListingNotes* notes() const;
    // The same, to be held by whoever reads them beside the session (the
    // piano roll, on a thread of its own).
    std::shared_ptr<const ListingNotes> sharedNotes() const;
    // Waits until the notes asked for are made (a search of the Gate column).
    void waitForNotes();

private:
    void forgetNotes();
    // No listing any more: its track, rows, notes and timing forgotten.
    void forgetListing();
    struct ReadyCall;
    // Starts making the timing of the track listed now, unless it is made.
    void startTiming();
    // Whether the timing of the track listed is the listing's: every listing
    // but a merged one of tracks timed each by its own.
    bool songTimed() const;
    // The jobs of files before that are done, gone.
    void pruneRetired();

    LoadedFile m_file;
    Listing m_listing;
    // Timings by track (-1: the file's, for every track), of m_file.
    mutable std::map<int, std::unique_ptr<TimingJob>> m_timings;
    // Those of the files before, until they end.
    std::vector<std::unique_ptr<TimingJob>> m_retired;
    mutable const smf::Timing* m_listedTiming = nullptr;  // of the track listed now, once made
    std::shared_ptr<ReadyCall> m_ready;
    bool m_beside = false;  // makeTimingsBeside
    mutable std::optional<encoding::Reading> m_fileReading;
    std::unique_ptr<NotesJob> m_notesJob;
    mutable std::shared_ptr<const ListingNotes> m_notes;  // taken from the job once it is done
};

}  // namespace session
