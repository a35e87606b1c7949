#pragma once
// One loaded file listed as a newly started window lists it: its tracks in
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
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

namespace cli {

// Writes bytes and the line end.
void PutLine(Output& out, std::string_view bytes, const LineStyle& style);

class FileLister {
public:
    // data: the Standard MIDI File's size bytes, as loaded.
    FileLister(const std::uint8_t* data, int size, const LineStyle& style, Output& out);

    const smf::FileLayout& Layout() const { return m_layout; }
    // Lists track index (from 0, below Layout().tracks) after those listed
    // before, as the window's listing of that track does: a track whose
    // chunk starts past the data lists nothing and leaves the state.
    void ListTrack(int index);
    // The header's values, then a line for each of these tracks: its chunk's
    // type, its first byte, the byte past its end, its bytes and the rows a
    // listing of them in this order has.
    void WriteHeader(const std::vector<int>& indexes);

private:
    template <class Write>
    void listRows(const smf::TrackChunk& chunk, Write&& write);
    int countRows(int index);

    const std::uint8_t* m_data;
    int m_size;
    LineStyle m_style;
    Output& m_out;
    smf::FileLayout m_layout;
    smf::RowState m_state;
};

}  // namespace cli
