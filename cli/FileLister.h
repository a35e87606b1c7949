#pragma once
// One loaded file listed as a newly started window lists it, from a session
// of its own as the window's (session/Session.h): its tracks in
// the order asked for, each from the track's first event to the end of its
// chunk, with what the window carries from one listing to the next (the
// running status, the last kind and the last event's name) carried the
// same way, from the state a new window starts with.  The rows are made by
// the window's row maker (smf::TrackRows) and written as they are made, as
// the window's saved lines (rows/SavedLine.h) or, in UTF-8, as the list
// shows them (rows/ShownLine.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineStyle.h"
#include "cli/ListOptions.h"
#include "cli/Output.h"
#include "cli/RowLines.h"
#include "listing/MergedRows.h"
#include "session/Session.h"
#include "smf/SmfFile.h"

namespace cli {

// Writes bytes and the line end.
void PutLine(Output& out, std::string_view bytes, const LineStyle& style);

class FileLister {
public:
    // The file as loaded (session::LoadFile), listed to out.
    FileLister(session::LoadedFile file, const LineStyle& style, Output& out);

    const smf::FileLayout& Layout() const { return m_session.file().layout; }
    const session::LoadedFile& File() const { return m_session.file(); }
    // How the file's texts are read (--texts auto weighed for this file).
    encoding::Reading Texts() const { return m_style.texts; }
    // Lists track index (from 0, below Layout().tracks) after those listed
    // before, as the window's listing of that track does: a track whose
    // chunk starts past the data lists nothing and leaves the state.
    void ListTrack(int index);
    // The header's values, then a line for each of these tracks: its chunk's
    // type, its first byte, the byte past its end, its bytes and the rows a
    // listing of them in this order has.
    void WriteHeader(const std::vector<int>& indexes);
    // Lists the rows of track index (from 0) after those listed before, as
    // ListTrack does, in the format, with the columns and the filter that
    // options ask for.
    void ListRows(int index, const ListOptions& options, RowLines& lines);
    // Lists the tracks (from 0) merged in time order, each from its own
    // start with no running status, with what options ask for.  Nothing
    // carries on to a listing after it.
    void ListMerged(const std::vector<int>& indexes, const ListOptions& options, RowLines& lines);
    // Tells on standard error, one line each, the tracks whose chunk the
    // file cuts short or which are no MTrk chunk (shown: the file's name
    // for the messages).
    void TellOddTracks(const std::vector<int>& indexes, const std::string& shown);

private:
    template <class Write>
    smf::RowState listRows(const session::ListingStart& start, Write&& write);
    int countRows(int index);
    listing::MergeFile mergeFile() const;
    // The rows of a merge written as lines asks; the state its first
    // track's listing leaves.
    template <class Texts>
    smf::RowState writeMerge(const listing::MergeState& from, const ListOptions& options, RowLines& lines);

    LineStyle m_style;
    Output& m_out;
    // The file, and what each listing leaves for the next (running status,
    // the last kind and name), as the window carries them.
    session::Session m_session;
};

}  // namespace cli
