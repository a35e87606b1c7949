#pragma once
// What a listing's notes and rows are, made once a listing: how long each
// note lasts (smf::NoteGates, four bytes a note) and each row's class and
// channel (smf::RowClass, one byte a row), in one walk of the track.  The
// Gate column, the filter of the rows and the piano roll read them; the
// session holds them (Session::makeNotes, Session::notes) until the next
// listing.
//
// A long track's are made on a thread of its own (a million rows in some
// 28 ms: bench/NOTES.md), so that the window goes on answering and
// painting while they are; where no thread can be had, or the track is
// short (under the listing's threadedFrom bytes, at most some 2 ms), on the
// caller's.  The job owns its thread: its end asks the walk to stop and
// waits for it (it stops between rows, within a few microseconds).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "listing/MergedRows.h"
#include "smf/EventClass.h"
#include "smf/NoteGates.h"
#include "smf/TrackRows.h"

namespace session {

struct ListingNotes {
    // The notes' lengths, and the bytes they read again, for whoever asks.
    std::shared_ptr<const smf::NoteGates> gates;
    // Each row's class with its channel, in row order: one a row the
    // listing makes from the same state.
    std::shared_ptr<const std::vector<smf::RowClass>> classes;
    // In a merged listing, each chosen track's notes by track number (each
    // read from the track's start, as the merge reads it), and no gates of
    // the listing's own.
    std::vector<std::shared_ptr<const smf::NoteGates>> trackGates;

    int Rows() const { return classes ? static_cast<int>(classes->size()) : 0; }
    bool HasGates() const { return gates || !trackGates.empty(); }
    // The gate of a row that starts a note: row of the listing, or in a
    // merged one, trackRow of its track's own rows.
    std::optional<smf::Gate> GateOfRow(int row, int track, int trackRow) const {
        if (gates) return gates->GateOfRow(row);
        if (track < 0 || static_cast<std::size_t>(track) >= trackGates.size() || !trackGates[static_cast<std::size_t>(track)])
            return std::nullopt;
        return trackGates[static_cast<std::size_t>(track)]->GateOfRow(trackRow);
    }
    // The bytes they keep, the file's apart.
    std::size_t MemoryUse() const;
};

// The notes of the rows of track listed from from; rows: how many the
// listing has, where it is over (0: not known yet).
ListingNotes MakeListingNotes(std::shared_ptr<const std::uint8_t[]> owner, const smf::TrackBytes& track,
                              const smf::RowState& from, int rows = 0, std::stop_token stop = {});

// The notes of a merge's rows: each track's notes, and each merged row's
// class, in the merge's order.
ListingNotes MakeMergedNotes(std::shared_ptr<const std::uint8_t[]> owner, int size, const smf::FileLayout& layout,
                             const listing::MergeState& from, std::stop_token stop = {});

class NotesJob {
public:
    // Makes the notes: on a thread of its own when threaded and one can be
    // started, else on the caller's before the job returns from its start.
    // done is called once they are made, on the thread that made them,
    // unless the job was stopped first.
    NotesJob(std::shared_ptr<const std::uint8_t[]> owner, const smf::TrackBytes& track, const smf::RowState& from,
             int rows, bool threaded, std::function<void()> done);
    // The same, made by make (MakeMergedNotes, for a merged listing).
    NotesJob(std::function<ListingNotes(std::stop_token)> make, bool threaded, std::function<void()> done);
    ~NotesJob();
    NotesJob(const NotesJob&) = delete;
    NotesJob& operator=(const NotesJob&) = delete;

    // Whether a thread of its own makes them.
    bool Threaded() const { return m_thread.joinable(); }
    // The notes once made, else null.
    std::shared_ptr<const ListingNotes> Result() const;
    // Waits until they are made.
    void Wait();

private:
    void Start(bool threaded);
    void Run(std::stop_token stop);

    std::function<ListingNotes(std::stop_token)> m_make;
    std::function<void()> m_done;
    std::stop_source m_stop;
    mutable std::mutex m_mutex;
    std::shared_ptr<const ListingNotes> m_result;
    std::thread m_thread;
};

}  // namespace session
