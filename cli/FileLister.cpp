/*
 * Writes the tracks of one loaded file as lines, with a header about its chunks and messages on
 * odd ones. A listing by track goes through the session: startListing gives the bytes and the
 * state to begin from, the rows are made and written, and endListing stores the state after the
 * last row for the next track. The order of calls can therefore change the output, and counting
 * rows for the header moves that state too. A merged listing starts from a state built for it
 * alone and stores none in the session.
 */
#include "cli/FileLister.h"

#include <array>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "cli/ListTexts.h"
#include "cli/Messages.h"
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
    // Comes before the weighing below, which reads the file the session holds.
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
            // The array lives only for this call, so write must be done with it when it returns.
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
        // An empty result falls through to the listing on this thread, which begins again from the
        // same start.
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

listing::MergeFile FileLister::mergeFile() const {
    const session::LoadedFile& file = m_session.file();
    // The layout pointer and the timing callback reach into this lister, so the result must not
    // outlive it.
    return {file.bytes, file.size, &file.layout, [this](int track) { return m_session.timingOf(track); }};
}

template <class Texts>
smf::RowState FileLister::writeMerge(const listing::MergeState& from, const ListOptions& options, RowLines& lines) {
    const listing::MergeWants wants = WantsOf(options);
    listing::MergedRows<Texts> rows(mergeFile(), from, wants);
    const smf::RowFilter& filter = options.filter;
    const bool filtered = !filter.ShowsAll();
    RowTimes times;
    constexpr int kRowsBetweenChecks = 4096;
    // Rows are made in batches so that a failed output is noticed between them, without a check on
    // each row.
    while (!rows.Ended() && !m_out.Failed()) {
        rows.Make(kRowsBetweenChecks, [&](const listing::MergedRow& r) {
            // The filter acts on rows already made: a hidden event is left out of the output, not
            // out of the merge.
            if (filtered && !filter.Shows(smf::ClassOf(r.meaning))) return;
            if (wants.timing) {
                times.micros = rows.TimeOf(r);
                times.bar = rows.BarOf(r);
                times.gateMicros = r.gate ? rows.GateTimeOf(r, *r.gate, times.micros) : std::nullopt;
            }
            lines.Put(r, times);
        });
    }
    // If the output failed before the merge ended, or there are no tracks, a blank state goes
    // back. Otherwise it is the first track's, which suits ListRows, whose merge has just one;
    // ListMerged drops it.
    return from.tracks.empty() || !rows.Ended() ? smf::RowState{} : rows.TrackState(0);
}

void FileLister::ListRows(int index, const ListOptions& options, RowLines& lines) {
    const std::optional<session::ListingStart> start = m_session.startListing(index);
    if (!start) return;
    listing::MergeState state;
    state.tracks.push_back({index, start->bytes, start->from, 0, 0});
    smf::RowState after = WantsCells(options) ? writeMerge<smf::ViewTexts>(state, options, lines)
                                              : writeMerge<smf::NameTexts>(state, options, lines);
    m_session.endListing(std::move(after));
}

void FileLister::ListMerged(const std::vector<int>& indexes, const ListOptions& options, RowLines& lines) {
    const listing::MergeState state = listing::StartOfMerge(mergeFile(), indexes);
    if (WantsCells(options)) writeMerge<smf::ViewTexts>(state, options, lines);
    else writeMerge<smf::NameTexts>(state, options, lines);
}

void FileLister::TellOddTracks(const std::vector<int>& indexes, const std::string& shown) {
    const smf::FileLayout& layout = Layout();
    bool flushed = false;
    const auto tellLine = [&](const char* line, const std::string& reason) {
        // What was listed before goes out first, so that both appear in
        // order on a terminal.
        if (!flushed) m_out.Flush();
        flushed = true;
        ReportFailure(shown, line, {}, reason);
    };
    const auto tell = [&](const char* text, int track, const std::string& reason) {
        char line[160];
        std::snprintf(line, sizeof line, text, track);
        tellLine(line, reason);
    };
    const auto missing = [&](std::size_t at) {
        const auto index = static_cast<std::size_t>(indexes[at]);
        return layout.trackChunks[index].declared < 0;
    };
    // Marked by track, not by place in indexes, so a track asked for twice is told once. Each
    // index must be below the number of chunks.
    std::vector<bool> told(layout.trackChunks.size());
    for (std::size_t at = 0; at < indexes.size(); ++at) {
        const int index = indexes[at];
        if (told[static_cast<size_t>(index)]) continue;
        told[static_cast<size_t>(index)] = true;
        const smf::TrackChunk& chunk = layout.trackChunks[static_cast<size_t>(index)];
        char reason[160];
        if (chunk.declared < 0) {
            // The tracks past the file's end, one after another, in one
            // line: a header may declare 65,535 tracks of a file that has two.
            std::size_t last = at;
            // The run stops at a gap in the indexes, a track that is present or one already told.
            // With indexes 0, 2, 3, 4, 7 and all but 0 missing, at is 1 and last moves to 3, so
            // one line names tracks 3 to 5; at then becomes 3, and the loop goes on with index 7,
            // which gets its own line.
            while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1 && missing(last + 1) &&
                   !told[static_cast<size_t>(indexes[last + 1])])
                told[static_cast<size_t>(indexes[++last])] = true;
            if (last == at) {
                tell(kTrackMissingText, index + 1, kTrackMissingReason);
            } else {
                char line[160];
                std::snprintf(line, sizeof line, kTracksMissingText, index + 1, indexes[last] + 1);
                tellLine(line, kTrackMissingReason);
            }
            at = last;
            continue;
        }
        // No continue follows here, so a chunk that is both of another type and cut short gets two
        // lines.
        if (chunk.type != std::array<char, 4>{'M', 'T', 'r', 'k'}) {
            std::string type;
            // Works whether char is signed or not: byte 0xA9 is -87 and fails the first test, or
            // 169 and fails the second. A blank becomes a dot too.
            for (const char c : chunk.type) type += c > ' ' && c < 0x7F ? c : '.';
            std::snprintf(reason, sizeof reason, kNotMTrkReason, type.c_str());
            tell(kNotMTrkText, index + 1, reason);
        }
        if (chunk.CutShort()) {
            std::snprintf(reason, sizeof reason, kTrackCutReason, chunk.declared, chunk.end - chunk.start);
            tell(kTrackCutText, index + 1, reason);
        }
    }
}

// Counts by running a real listing without output. It ends with endListing like the others, so the
// next count, or a listing made after the header, starts from the state left here.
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
    // The views may point at temporaries such as to_string's result; these last until the call
    // ends, and line has copied them by then.
    line({m_style.Own(kFormatLabel), std::to_string(layout.format)});
    line({m_style.Own(kTracksLabel), std::to_string(layout.tracks)});
    line({m_style.Own(kDivisionLabel), std::to_string(layout.division)});
    line({"Track", "Chunk", "Start", "End", "Length", "Bytes", "Events"});
    for (const int index : indexes) {
        const smf::TrackChunk& chunk = layout.trackChunks[static_cast<size_t>(index)];
        // The chunk's type as the file has it, its bytes outside printable
        // ASCII as dots; "-" where the chunk's header is not in the file.
        std::string type;
        for (const char c : chunk.type) type += c > ' ' && c < 0x7F ? c : '.';
        // Strictly greater, so a chunk with no bytes that starts right at the end of the data
        // keeps its type.
        if (chunk.start > layout.dataSize) type.assign(1, '-');
        const int rows = countRows(index);
        // The length the chunk declares, and the bytes of it the file holds.
        line({std::to_string(index + 1), type, std::to_string(chunk.start), std::to_string(chunk.end),
              chunk.declared < 0 ? std::string("-") : std::to_string(chunk.declared),
              std::to_string(chunk.end - chunk.start), std::to_string(rows)});
    }
}

}  // namespace cli
