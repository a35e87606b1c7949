#include "cli/FileLister.h"

#include <climits>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "cli/ListTexts.h"
#include "cli/StretchLines.h"
#include "encoding/TextReading.h"
#include "rows/RowLine.h"
#include "rows/SavedLine.h"
#include "work/OrderedWork.h"

namespace cli {

void PutLine(Output& out, std::string_view bytes, const LineStyle& style) {
    out.Put(bytes);
    out.Put(style.LineEnd());
}

FileLister::FileLister(session::LoadedFile file, const LineStyle& style, Output& out) : m_style(style), m_out(out) {
    m_session.open(std::move(file));
    // What "--texts auto" reads this file's texts as, weighed once, as the
    // window weighs a file it opens.
    if (m_style.encoding == LineEncoding::Utf8 && encoding::IsAuto(m_style.texts))
        m_style.texts = encoding::AutoOf(m_session.fileReading());
}

template <class Write>
smf::RowState FileLister::listRows(const session::ListingStart& start, Write&& write) {
    smf::TrackRows<smf::ViewTexts> track(start.bytes, start.division, start.from, true);
    track.Make(
        INT_MAX,
        [&write](const smf::Row& row) {
            const std::string_view cells[rows::kSavedCells] = {row.position, row.delta, row.name, row.value};
            write(cells);
        },
        [](int, int) {});
    return track.State();
}

void FileLister::ListTrack(int index) {
    const std::optional<session::ListingStart> start = m_session.startListing(index);
    if (!start) return;
    if (start->bytes.end - start->bytes.start >= kThreadedFrom) {
        if (std::optional<smf::RowState> after =
                WriteLinesOnThreads(start->bytes, start->division, start->from, m_style, m_out, work::Workers())) {
            m_session.endListing(std::move(*after));
            return;
        }
    }
    const rows::LineForm form = m_style.Form();
    std::string shown;
    m_session.endListing(listRows(*start, [this, &form, &shown](const std::string_view* cells) {
        rows::PutLine(m_out, [cells](int column) { return cells[column]; }, form, shown);
    }));
}

int FileLister::countRows(int index) {
    const std::optional<session::ListingStart> start = m_session.startListing(index);
    if (!start) return 0;
    smf::TrackRows<smf::NameTexts> track(start->bytes, start->division, start->from, true);
    const int rows = track.Make(INT_MAX);
    m_session.endListing(track.State());
    return rows;
}

void FileLister::WriteHeader(const std::vector<int>& indexes) {
    // Pieces joined by two blanks, as a row's cells are.
    const auto line = [this](std::initializer_list<std::string_view> pieces) {
        std::string text;
        for (const std::string_view piece : pieces) {
            if (!text.empty()) text += rows::kCellJoint;
            text += piece;
        }
        PutLine(m_out, text, m_style);
    };
    const smf::FileLayout& layout = Layout();
    line({m_style.Own(kFormatLabel), std::to_string(layout.format)});
    line({m_style.Own(kTracksLabel), std::to_string(layout.tracks)});
    line({m_style.Own(kDivisionLabel), std::to_string(layout.division)});
    line({"Track", "Chunk", "Start", "End", "Bytes", "Events"});
    for (const int index : indexes) {
        const smf::TrackChunk& chunk = layout.trackChunks[static_cast<size_t>(index)];
        // The chunk's type as the file has it, its bytes outside printable
        // ASCII as dots; "-" where the chunk's header is not in the file.
        std::string type;
        for (const char c : chunk.type) type += c > ' ' && c < 0x7F ? c : '.';
        if (chunk.start > layout.dataSize) type.assign(1, '-');
        const int rows = countRows(index);
        line({std::to_string(index + 1), type, std::to_string(chunk.start), std::to_string(chunk.end),
              std::to_string(chunk.end - chunk.start), std::to_string(rows)});
    }
}

}  // namespace cli
