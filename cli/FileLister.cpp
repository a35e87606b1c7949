#include "cli/FileLister.h"

#include <climits>
#include <initializer_list>

#include "cli/ListTexts.h"
#include "cli/StretchLines.h"
#include "encoding/TextReading.h"
#include "rows/SavedLine.h"
#include "rows/ShownLine.h"
#include "work/OrderedWork.h"

namespace cli {

void PutLine(Output& out, std::string_view bytes, const LineStyle& style) {
    out.Put(bytes);
    out.Put(style.LineEnd());
}

namespace {

// A row's line as the list shows it.  Out of line: GCC 12 finds a false
// overlap (-Wrestrict) in the line-feed replacement once it is inlined here.
[[gnu::noinline]] void AppendShown(std::string& line, const std::string_view* cells, encoding::Reading texts,
                                   std::string_view lineEnd) {
    rows::AppendShownLine(line, [cells](int column) { return cells[column]; }, texts, lineEnd);
}

}  // namespace

FileLister::FileLister(const std::uint8_t* data, int size, const LineStyle& style, Output& out)
    : m_data(data), m_size(size), m_style(style), m_out(out),
      m_layout(smf::ReadFileLayout(data, static_cast<size_t>(size))) {}

template <class Write>
void FileLister::listRows(const smf::TrackChunk& chunk, Write&& write) {
    // As the window's listing: from the chunk's first byte at tick 0, with
    // the running status, kind and name the last listing left.
    m_state.pos = static_cast<int>(chunk.start);
    m_state.absTime = 0;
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
        m_state.pos = static_cast<int>(chunk.start);
        m_state.absTime = 0;
        if (std::optional<smf::RowState> after = WriteLinesOnThreads(
                {m_data, m_size, chunk.start, chunk.end}, m_layout.division, m_state, m_style, m_out, work::Workers())) {
            m_state = std::move(*after);
            return;
        }
    }
    if (m_style.encoding == LineEncoding::Cp932) {
        // The saved file's lines: in text mode every line feed, those inside
        // a text too, is CR LF.
        const bool textMode = m_style.crlf;
        listRows(chunk, [this, textMode](const std::string_view* cells) {
            const auto cell = [cells](int column) { return cells[column]; };
            char* to = m_out.Room(2 * rows::SavedLineLength(cell));  // a byte may become two
            m_out.Advance(rows::PutSavedLine(to, cell, textMode));
        });
    } else {
        std::string line;
        const std::string_view lineEnd = m_style.LineEnd();
        listRows(chunk, [this, &line, lineEnd](const std::string_view* cells) {
            line.clear();
            AppendShown(line, cells, m_style.texts, lineEnd);
            m_out.Put(line);
        });
    }
}

int FileLister::countRows(int index) {
    const smf::TrackChunk& chunk = m_layout.trackChunks[static_cast<size_t>(index)];
    if (!m_layout.HasBytes(chunk)) return 0;
    m_state.pos = static_cast<int>(chunk.start);
    m_state.absTime = 0;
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
