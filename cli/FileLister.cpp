#include "cli/FileLister.h"

#include <climits>
#include <initializer_list>
#include <string>

#include "cli/ListTexts.h"
#include "cli/StretchLines.h"
#include "encoding/FileReading.h"
#include "encoding/TextReading.h"
#include "rows/RowLine.h"
#include "rows/SavedLine.h"
#include "smf/FileTexts.h"
#include "work/OrderedWork.h"

namespace cli {

void PutLine(Output& out, std::string_view bytes, const LineStyle& style) {
    out.Put(bytes);
    out.Put(style.LineEnd());
}

FileLister::FileLister(const std::uint8_t* data, int size, const LineStyle& style, Output& out)
    : m_data(data), m_size(size), m_style(style), m_out(out),
      m_layout(smf::ReadFileLayout(data, static_cast<size_t>(size))) {
    // What "--texts auto" reads this file's texts as, weighed once, as the
    // window weighs a file it opens.
    if (m_style.encoding == LineEncoding::Utf8 && encoding::IsAuto(m_style.texts))
        m_style.texts = encoding::AutoOf(
            encoding::FindFileReading(smf::ReadFileTexts(data, static_cast<size_t>(size), m_layout)));
}

template <class Write>
void FileLister::listRows(const smf::TrackChunk& chunk, Write&& write) {
    // As the window's listing, with the running status, kind and name the
    // last listing left.
    m_state.StartTrack(chunk.start);
    smf::TrackRows<smf::ViewTexts> track({m_data, m_size, chunk.start, chunk.end}, m_layout.division, m_state, true);
    track.Make(
        INT_MAX,
        [&write](const smf::Row& row) {
            const std::string_view cells[rows::kSavedCells] = {row.position, row.delta, row.name, row.value};
            write(cells);
        },
        [](int, int) {});
    m_state = track.State();
}

void FileLister::ListTrack(int index) {
    const smf::TrackChunk& chunk = m_layout.trackChunks[static_cast<size_t>(index)];
    if (!m_layout.HasBytes(chunk)) return;
    if (chunk.end - chunk.start >= kThreadedFrom) {
        m_state.StartTrack(chunk.start);
        if (std::optional<smf::RowState> after = WriteLinesOnThreads(
                {m_data, m_size, chunk.start, chunk.end}, m_layout.division, m_state, m_style, m_out, work::Workers())) {
            m_state = std::move(*after);
            return;
        }
    }
    const rows::LineForm form = m_style.Form();
    std::string shown;
    listRows(chunk, [this, &form, &shown](const std::string_view* cells) {
        rows::PutLine(m_out, [cells](int column) { return cells[column]; }, form, shown);
    });
}

int FileLister::countRows(int index) {
    const smf::TrackChunk& chunk = m_layout.trackChunks[static_cast<size_t>(index)];
    if (!m_layout.HasBytes(chunk)) return 0;
    m_state.StartTrack(chunk.start);
    smf::TrackRows<smf::NameTexts> track({m_data, m_size, chunk.start, chunk.end}, m_layout.division, m_state, true);
    const int rows = track.Make(INT_MAX);
    m_state = track.State();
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
    line({m_style.Own(kFormatLabel), std::to_string(m_layout.format)});
    line({m_style.Own(kTracksLabel), std::to_string(m_layout.tracks)});
    line({m_style.Own(kDivisionLabel), std::to_string(m_layout.division)});
    line({"Track", "Chunk", "Start", "End", "Bytes", "Events"});
    for (const int index : indexes) {
        const smf::TrackChunk& chunk = m_layout.trackChunks[static_cast<size_t>(index)];
        // The chunk's type as the file has it, its bytes outside printable
        // ASCII as dots; "-" where the chunk's header is not in the file.
        std::string type;
        for (const char c : chunk.type) type += c > ' ' && c < 0x7F ? c : '.';
        if (chunk.start > m_layout.dataSize) type.assign(1, '-');
        const int rows = countRows(index);
        line({std::to_string(index + 1), type, std::to_string(chunk.start), std::to_string(chunk.end),
              std::to_string(chunk.end - chunk.start), std::to_string(rows)});
    }
}

}  // namespace cli
