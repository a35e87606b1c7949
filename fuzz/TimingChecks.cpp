// The timing and go-to targets (FuzzTargets.h): the maps, the cells that
// show them and the places of the go-to box, on the file's own tempos, time
// signatures and division, against the slow reference (TimingReference.h).

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/tools/ExtraColumns.h"
#include "app/tools/GoToBox.h"
#include "app/tools/RowSearch.h"
#include "encoding/TextReading.h"
#include "fuzz/FindReference.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/TimingReference.h"
#include "listing/RowPlaces.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "rows/ListStore.h"
#include "session/GoToPlace.h"
#include "session/Session.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"

namespace fuzz {

namespace {

// Enough tracks and rows to reach every case; few enough that an input
// takes milliseconds.
constexpr int kTracksChecked = 4;
constexpr int kRowsChecked = 1500;
constexpr int kRowsSearched = 300;
constexpr std::uint64_t kPastLastTick = std::uint64_t{1} << 32;

// The file as the open command loads it (session::LoadedFile): the
// Standard MIDI File's bytes (a RIFF file's data chunk), where they stand in
// the file, the layout; read from memory here.
std::optional<session::LoadedFile> Load(const std::uint8_t* data, std::size_t size) {
    const smf::DataSpan span = smf::LocateSmfData(data, size);
    if (span.size < static_cast<std::size_t>(smf::kHeaderBytes) || std::memcmp(data + span.offset, "MThd", 4) != 0)
        return std::nullopt;
    session::LoadedFile file;
    auto bytes = std::make_unique<std::uint8_t[]>(span.size + 1);
    std::memcpy(bytes.get(), data + span.offset, span.size);
    file.size = static_cast<int>(span.size);
    file.dataOffset = span.offset;
    file.layout = smf::ReadFileLayout(bytes.get(), span.size);
    file.bytes = std::move(bytes);
    return file;
}

// A track of the session's file listed by the session (pages of pageRows
// rows), with its timing, the program's and the reference's.
struct Track {
    Track(session::Session& opened, int index, int pageRows)
        : session(opened), chunk(opened.file().layout.trackChunks[static_cast<std::size_t>(index)]),
          marks(reference::MarksOf(opened.file().layout, opened.file().data(), opened.file().size, index)),
          clock(opened.file().layout.division, marks.tempos), bars(opened.file().layout.division, marks.meters) {
        if (const std::optional<session::ListingStart> start = opened.startListing(index))
            listed = ListTrack(opened, *start, kRowsChecked, pageRows);
        timing = opened.waitForTiming();
        // The Gate column's lengths, as the window asks for them.
        opened.makeNotes();
        opened.waitForNotes();
    }
    int rows() const { return static_cast<int>(listed.rows.size()); }
    const listing::RowPlaces& places() const { return session.listing().places; }
    session::GoToRow go(const session::Place& place) const { return session::FindRow(session, place, rows()); }

    const session::Session& session;
    smf::TrackChunk chunk;
    const smf::Timing* timing = nullptr;
    reference::Marks marks;
    reference::Clock clock;
    reference::Bars bars;
    ListedTrack listed;
};

// The pages' size, from the input: from a row a page up, so that pages
// start at every kind of row.
int PageRowsOf(std::size_t size) { return 1 + static_cast<int>(size % 7); }

std::string Where(int track, int row) { return "track " + std::to_string(track + 1) + ", row " + std::to_string(row + 1) + ": "; }

// The go-to kinds that read a cell, and the cell: an extra column's kind,
// or -1 for the listing's own Meas cell.
struct ReadBack {
    session::PlaceKind place;
    int cell;
};

std::string CheckTrack(const session::LoadedFile& file, int index, const Track& t, ExtraColumns& columns,
                       ListModel& model, std::size_t inputSize) {
    const int division = file.layout.division;
    if (!t.timing) return Where(index, 0) + "the listed track has no timing";
    if (t.timing->time.Known() != t.clock.Known()) return Where(index, 0) + "the tempo map is known where it is not, or not where it is";
    if (t.timing->meter.Known() != t.bars.Known()) return Where(index, 0) + "the meter map is known where it is not, or not where it is";
    const auto& rows = t.listed.rows;
    // The first row of each run of equal cells: where reading the cell back
    // goes to, while the ticks only grow.
    constexpr ReadBack kReadBacks[] = {
        {session::PlaceKind::Row, ExtraColumns::Number}, {session::PlaceKind::Tick, ExtraColumns::Ticks},
        {session::PlaceKind::Time, ExtraColumns::Time},  {session::PlaceKind::Bar, ExtraColumns::Bar},
        {session::PlaceKind::Measure, -1},
    };
    std::string previous[5];
    int runStart[5] = {};
    for (int r = 0; r < t.rows(); ++r) {
        const ListedRow& row = rows[static_cast<std::size_t>(r)];
        const std::string at = Where(index, r);
        int first = 0;
        const std::span<const listing::RowPlace> page = t.places().pageOf(r, first);
        if (page.empty() || r - first >= static_cast<int>(page.size())) return at + "the row has no place";
        const listing::RowPlace& place = page[static_cast<std::size_t>(r - first)];
        if (place.pos != row.pos || place.tick != row.tick)
            return at + "the place is byte " + std::to_string(place.pos) + " at tick " + std::to_string(place.tick) +
                   ", the listing's row is byte " + std::to_string(row.pos) + " at tick " + std::to_string(row.tick);
        if (static_cast<std::uint32_t>(row.exact) != row.tick) return at + "the ticks are not the deltas' sum";

        const std::string expected[ExtraColumns::kPlaceKinds] = {
            std::to_string(r + 1),
            std::to_string(row.tick),
            t.clock.Known() ? reference::TimeText(t.clock.MicrosAt(row.tick)) : std::string(),
            t.bars.Known() ? reference::BarText(t.bars.At(row.tick)) : std::string(),
            reference::OffsetText(file.dataOffset + static_cast<std::uint64_t>(row.pos),
                                  file.dataOffset + static_cast<std::uint64_t>(file.size)),
        };
        std::string cells[ExtraColumns::kPlaceKinds];
        for (int k = 0; k < ExtraColumns::kPlaceKinds; ++k) {
            cells[k] = std::string(columns.cellOf(r, static_cast<ExtraColumns::Kind>(k)));
            if (cells[k] != expected[k])
                return at + "the " + ExtraColumns::title(static_cast<ExtraColumns::Kind>(k)).toStdString() + " cell is \"" +
                       cells[k] + "\", the reference's \"" + expected[k] + "\" (tick " + std::to_string(row.tick) + ")";
        }
        const std::string meas = reference::PositionText(row.tick, division);
        if (row.cells[0] != meas) return at + "the Meas cell is \"" + row.cells[0] + "\", the reference's \"" + meas + "\"";
        if (std::string(model.store().cell(r, 0)) != row.cells[0]) return at + "the list holds another Meas cell";

        // Past 2^32 ticks the count goes round and a later row may stand
        // before an earlier one: there only the maps are read back.
        if (t.bars.Known()) {
            const reference::Place p = t.bars.At(row.tick);
            if (t.timing->meter.TickOf(p.bar, p.beat, p.tick) != row.tick)
                return at + "bar " + expected[ExtraColumns::Bar] + " does not go back to tick " + std::to_string(row.tick);
        }
        if (t.listed.wraps) continue;
        for (int k = 0; k < 5; ++k) {
            const ReadBack& rb = kReadBacks[k];
            const std::string& cell = rb.cell < 0 ? row.cells[0] : cells[rb.cell];
            if (r == 0 || cell != previous[k]) runStart[k] = r;
            previous[k] = cell;
            if (cell.empty()) continue;  // no time or bar under this division
            // A Meas cell of negative ticks (past 2^31) or of division 0 is no place.
            if (rb.place == session::PlaceKind::Measure && (division <= 0 || static_cast<std::int32_t>(row.tick) < 0))
                continue;
            const std::optional<session::Place> readBack = session::ReadPlace(rb.place, cell);
            if (!readBack) return at + "the cell \"" + cell + "\" does not read as a place";
            const session::GoToRow went = t.go(*readBack);
            if (went.outcome != session::GoToRow::Found || went.row != runStart[k])
                return at + "the cell \"" + cell + "\" goes to row " + std::to_string(went.row + 1) + " (" +
                       std::to_string(went.outcome) + "), not to row " + std::to_string(runStart[k] + 1) +
                       ", the first that shows it";
        }
    }

    // The made columns searched: pieces of their cells as needles, over the
    // first rows, each column alone and all of them, down and up.
    const int searched = std::min(t.rows(), kRowsSearched);
    if (searched == 0) return {};
    const int own = model.ownColumnCount(), all = model.columnCount();
    std::vector<QString> shown(static_cast<std::size_t>(searched * all));
    // Whether each cell was read as code page 932 (the made ones are ASCII,
    // or UTF-8: 内容 and Gate): find folds what it shows as its users read
    // it (FindReference.h).
    std::vector<bool> cp932(static_cast<std::size_t>(searched * all));
    for (int r = 0; r < searched; ++r) {
        for (int c = 0; c < all; ++c) {
            shown[static_cast<std::size_t>(r * all + c)] = model.shownText(r, c);
            cp932[static_cast<std::size_t>(r * all + c)] =
                c < own && encoding::ReadingOf(model.cellBytes(r, c), model.cellReading(r, c)) == encoding::Reading::Cp932;
        }
    }
    std::size_t seed = inputSize * 2654435761u + static_cast<std::size_t>(index);
    const auto pick = [&seed](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::size_t>(n));
    };
    for (int n = 0; n < 3; ++n) {
        const QString& from = shown[static_cast<std::size_t>(pick(searched) * all + own + pick(all - own))];
        if (from.isEmpty()) continue;
        const int start = pick(static_cast<int>(from.size()));
        const QString needle = from.mid(start, 1 + pick(4));
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (int column = own - 1; column < all; ++column) {
                const int c = column < own ? -1 : column;  // -1: every column
                const RowSearch search(model, &columns, needle, cs, c);
                int down = -1, up = -1;
                for (int r = 0; r < searched; ++r) {
                    bool hit = false;
                    for (int k = c < 0 ? 0 : c; k < (c < 0 ? all : c + 1); ++k)
                        hit = hit || fuzz::ReferenceShows(shown[static_cast<std::size_t>(r * all + k)],
                                                          cp932[static_cast<std::size_t>(r * all + k)], needle, cs);
                    if (hit && down < 0) down = r;
                    if (hit) up = r;
                }
                const int foundDown = search.firstMatch(0, searched - 1), foundUp = search.firstMatch(searched - 1, 0);
                if (foundDown != down || foundUp != up)
                    return Where(index, 0) + "a search of column " + std::to_string(c) + " for \"" + needle.toStdString() +
                           "\" finds rows " + std::to_string(foundDown + 1) + " and " + std::to_string(foundUp + 1) +
                           " down and up, the shown texts " + std::to_string(down + 1) + " and " + std::to_string(up + 1);
            }
        }
    }
    return {};
}

}  // namespace

std::string CheckTiming(const std::uint8_t* data, std::size_t size) {
    std::optional<session::LoadedFile> file = Load(data, size);
    if (!file) return {};
    // The file open, as the window's session has it; the running status
    // carried from track to track as the window carries it.
    session::Session session;
    session.open(*file);
    // The list as the window has it: the rows' four cells, the extra columns
    // shown after them, made from the places, the timing and the notes of
    // the track listed now.
    ListStore store;
    store.setColumnCount(4);
    ListModel model(store);
    for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 50});
    ReportView view;
    view.setModel(&model);
    ExtraColumns columns(&view, session);
    for (int k = 0; k < ExtraColumns::kKinds; ++k) columns.setShown(static_cast<ExtraColumns::Kind>(k), true);

    int checked = 0;
    for (int index = 0; index < file->layout.tracks && checked < kTracksChecked; ++index) {
        const smf::TrackChunk& chunk = file->layout.trackChunks[static_cast<std::size_t>(index)];
        if (!file->layout.HasBytes(chunk)) continue;
        ++checked;
        model.beginClear();
        store.clear();
        const Track track(session, index, PageRowsOf(size));
        for (const ListedRow& r : track.listed.rows) store.appendRow({r.cells[0], r.cells[1], r.cells[2], r.cells[3]});
        model.endClear();
        if (std::getenv("TARVOK_FUZZ_DEBUG")) {
            std::fprintf(stderr, "track %d: %d rows%s\n", index + 1, track.rows(), track.listed.wraps ? ", past 2^32 ticks" : "");
            for (int r = 0; r < track.rows(); ++r) {
                std::fprintf(stderr, " ");
                for (int k = 0; k < ExtraColumns::kKinds; ++k)
                    std::fprintf(stderr, " %s", std::string(columns.cellOf(r, static_cast<ExtraColumns::Kind>(k))).c_str());
                std::fprintf(stderr, " | %s\n", track.listed.rows[static_cast<std::size_t>(r)].cells[0].c_str());
            }
        }
        if (std::string failure = CheckTrack(session.file(), index, track, columns, model, size); !failure.empty())
            return failure;
    }
    model.beginClear();
    store.clear();
    session.close();
    model.endClear();
    return {};
}

// --- The go-to box ---------------------------------------------------------

namespace {

// A count: 1 to 18 digits, nothing else.
std::optional<long long> Count(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::vector<std::string_view> Fields(std::string_view text, char by) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(by, at)) != std::string_view::npos; at = next + 1)
        fields.push_back(text.substr(at, next - at));
    fields.push_back(text.substr(at));
    return fields;
}

// The places as session/GoToPlace.h describes them, read again.
std::optional<session::Place> ReferencePlace(session::PlaceKind kind, std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    switch (kind) {
    case session::PlaceKind::Row:
    case session::PlaceKind::Tick: {
        const auto n = Count(text);
        if (!n || (kind == session::PlaceKind::Row && *n == 0)) return std::nullopt;
        if (kind == session::PlaceKind::Row) return session::RowNumber{*n};
        return session::TickPlace{*n};
    }
    case session::PlaceKind::Measure: {
        const auto f = Fields(text, ',');
        if (f.size() > 2) return std::nullopt;
        const auto measure = Count(f[0]);
        const auto beat = f.size() == 2 ? Count(f[1]) : std::optional<long long>(0);
        if (!measure || !beat || *measure == 0) return std::nullopt;
        return smf::PositionPlace{*measure, *beat};
    }
    case session::PlaceKind::Bar: {
        const auto f = Fields(text, ':');
        if (f.size() > 3) return std::nullopt;
        long long v[3] = {0, 1, 0};
        for (std::size_t i = 0; i < f.size(); ++i) {
            const auto n = Count(f[i]);
            if (!n) return std::nullopt;
            v[i] = *n;
        }
        if (v[0] == 0 || v[1] == 0) return std::nullopt;
        return smf::BarPlace{v[0], v[1], v[2]};
    }
    case session::PlaceKind::Time: {
        // [[hours:]minutes:]seconds[.fraction]; a field after the first is
        // below 60, none above 10^9; the fraction's digits past the
        // microsecond count for nothing.
        const std::size_t dot = text.find('.');
        const auto f = Fields(text.substr(0, dot), ':');
        if (f.size() > 3) return std::nullopt;
        long long seconds = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const auto n = Count(f[i]);
            if (!n || *n > 1000000000 || (i > 0 && *n >= 60)) return std::nullopt;
            seconds = seconds * 60 + *n;
        }
        long long micros = 0;
        if (dot != std::string_view::npos) {
            const std::string_view fraction = text.substr(dot + 1);
            if (fraction.empty()) return std::nullopt;
            for (std::size_t i = 0; i < fraction.size(); ++i) {
                if (fraction[i] < '0' || fraction[i] > '9') return std::nullopt;
                if (i < 6) micros = micros * 10 + (fraction[i] - '0');
            }
            for (std::size_t i = fraction.size(); i < 6; ++i) micros *= 10;
        }
        return session::TimePlace{seconds * 1000000 + micros};
    }
    }
    return std::nullopt;
}

std::string PlaceText(const std::optional<session::Place>& p) {
    if (!p) return "none";
    struct Text {
        std::string operator()(const session::RowNumber& r) const { return "row " + std::to_string(r.number); }
        std::string operator()(const smf::PositionPlace& m) const {
            return "measure " + std::to_string(m.measure) + "," + std::to_string(m.quarter48);
        }
        std::string operator()(const smf::BarPlace& b) const {
            return "bar " + std::to_string(b.bar) + ":" + std::to_string(b.beat) + ":" + std::to_string(b.tick);
        }
        std::string operator()(const session::TickPlace& t) const { return "tick " + std::to_string(t.tick); }
        std::string operator()(const session::TimePlace& t) const { return std::to_string(t.micros) + " us"; }
    };
    return std::visit(Text{}, *p);
}

// Where the reference says a place is: the tick of the first row it goes
// to (2^32: past every row), or why there is none.
struct Target {
    std::uint64_t tick = 0;
    session::GoToRow::Outcome miss = session::GoToRow::Found;
};

Target ReferenceTarget(const session::Place& place, int division, const Track& t) {
    if (std::holds_alternative<session::RowNumber>(place)) return {};
    if (const auto* tick = std::get_if<session::TickPlace>(&place))
        return {std::min<std::uint64_t>(static_cast<std::uint64_t>(tick->tick), kPastLastTick)};
    if (const auto* measure = std::get_if<smf::PositionPlace>(&place)) {
        if (division <= 0) return {0, session::GoToRow::NoMeasures};
        const __int128 tick = (__int128{measure->measure - 1} * 4 + measure->quarter48 / 48) * division;
        return {tick >= kPastLastTick ? kPastLastTick : static_cast<std::uint64_t>(tick)};
    }
    if (const auto* bar = std::get_if<smf::BarPlace>(&place)) {
        if (!t.bars.Known()) return {0, session::GoToRow::NoBars};
        return {t.bars.TickOf(bar->bar, bar->beat, bar->tick)};
    }
    const auto& time = std::get<session::TimePlace>(place);
    if (!t.clock.Known()) return {0, session::GoToRow::NoTimes};
    return {t.clock.FirstTickAt(time.micros)};
}

std::string CheckPlace(session::PlaceKind kind, std::string_view utf8, const std::optional<session::LoadedFile>& file,
                       int pick) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const std::optional<session::Place> place = ReadGoToText(kind, text);
    const QByteArray latin1 = text.normalized(QString::NormalizationForm_KC).toLatin1();
    const std::optional<session::Place> expected =
        ReferencePlace(kind, std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
    const std::string said = "\"" + std::string(utf8) + "\" as place kind " + std::to_string(static_cast<int>(kind)) + ": ";
    if (place != expected || (place && session::KindOf(*place) != kind))
        return said + "read as " + PlaceText(place) + ", the reference reads " + PlaceText(expected);
    if (!place || !file) return {};

    // The track picked, listed as a newly started window lists it.
    std::vector<int> listable;
    for (int i = 0; i < file->layout.tracks; ++i)
        if (file->layout.HasBytes(file->layout.trackChunks[static_cast<std::size_t>(i)])) listable.push_back(i);
    if (listable.empty()) return {};
    const int index = listable[static_cast<std::size_t>(pick) % listable.size()];
    // A newly started window's session.
    session::Session opened;
    opened.open(*file);
    const Track t(opened, index, PageRowsOf(file->layout.trackChunks.size() + utf8.size()));
    const int division = file->layout.division;

    // The maps' own answers first: the tick of a bar and the first tick of a time.
    if (const auto* bar = std::get_if<smf::BarPlace>(&*place); bar && t.bars.Known() && t.timing) {
        const std::uint64_t got = t.timing->meter.TickOf(bar->bar, bar->beat, bar->tick);
        const std::uint64_t want = t.bars.TickOf(bar->bar, bar->beat, bar->tick);
        if (got != want) return said + "the meter map puts it at tick " + std::to_string(got) + ", the reference at " + std::to_string(want);
    }
    if (const auto* time = std::get_if<session::TimePlace>(&*place); time && t.clock.Known() && t.timing) {
        const std::uint64_t got = t.timing->time.FirstTickAt(time->micros);
        const std::uint64_t want = t.clock.FirstTickAt(time->micros);
        if (got != want)
            return said + "the tempo map's first tick at it is " + std::to_string(got) + ", the reference's " + std::to_string(want);
    }

    const session::GoToRow went = t.go(*place);
    const Target target = ReferenceTarget(*place, division, t);
    int row = -1;
    session::GoToRow::Outcome miss = target.miss;
    if (miss == session::GoToRow::Found) {
        if (const auto* number = std::get_if<session::RowNumber>(&*place)) {
            row = number->number <= t.rows() ? static_cast<int>(number->number - 1) : -1;
        } else if (target.tick < kPastLastTick) {
            for (int r = 0; r < t.rows() && row < 0; ++r)
                if (t.listed.rows[static_cast<std::size_t>(r)].tick >= target.tick) row = r;
        }
        if (row < 0) miss = session::GoToRow::NoneAfter;
    }
    const std::string wentText = "row " + std::to_string(went.row + 1) + " (" + std::to_string(went.outcome) + ")";
    if (t.listed.wraps && kind != session::PlaceKind::Row && miss != session::GoToRow::NoMeasures &&
        miss != session::GoToRow::NoBars && miss != session::GoToRow::NoTimes) {
        // The ticks went round: any row at or after the place will do.
        if (went.outcome == session::GoToRow::Found &&
            (went.row >= t.rows() || target.tick >= kPastLastTick ||
             t.listed.rows[static_cast<std::size_t>(went.row)].tick < target.tick))
            return said + "goes to " + wentText + ", which is before tick " + std::to_string(target.tick);
        return {};
    }
    if (went.outcome != miss || went.row != row)
        return said + "goes to " + wentText + " of track " + std::to_string(index + 1) + ", the reference to row " +
               std::to_string(row + 1) + " (" + std::to_string(miss) + ")";
    return {};
}

}  // namespace

std::string CheckGoTo(const std::uint8_t* data, std::size_t size) {
    const LineAndFile input = SplitLine(data, size);
    const std::optional<session::LoadedFile> file = Load(input.file, input.fileSize);
    if (!input.hasLine) {
        // A file alone: a place of each kind.
        for (int k = 0; k < 5; ++k)
            if (std::string failure = CheckPlace(static_cast<session::PlaceKind>(k), "2", file, 0); !failure.empty())
                return failure;
        return {};
    }
    // The line: the kind ('0' a row, '1' Meas, '2' a bar, '3' a tick, '4' a
    // time, and so on round), the track among those with bytes ('1' the
    // first), the text.
    ByteSource line(reinterpret_cast<const std::uint8_t*>(input.line.data()), input.line.size());
    const auto kind = static_cast<session::PlaceKind>((line.U8() + 2) % 5);
    const int pick = static_cast<std::uint8_t>(line.U8() - '1');
    return CheckPlace(kind, line.Rest(), file, pick);
}

}  // namespace fuzz
