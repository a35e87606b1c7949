#include "app/tools/ExtraColumns.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "app/tools/CellMatch.h"
#include "encoding/TextReading.h"
#include "listing/RowPlaces.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "platform/eventlist/RowsShown.h"
#include "session/Session.h"
#include "smf/EventMeaning.h"
#include "smf/MeaningText.h"
#include "smf/NoteGates.h"
#include "smf/TempoMap.h"

namespace {

struct KindInfo {
    const char16_t* title;
    const char16_t* item;    // the menu item
    const char* sample;      // a wide cell, for the column's width
    const char* alphabet;    // every byte its cells are made of; null: any
    Qt::Alignment alignment;
    Qt::Key key;             // with Ctrl
};

// A wide 内容 cell, for the column's width: a note of channel 10 (the sample
// is ASCII: half-width katakana are as wide as these).
constexpr char kMeaningSample[] = "10ch C#-1(127) ABCDEFGHIJ VVVVVV127";

constexpr KindInfo kInfo[ExtraColumns::kKinds + 1] = {
    {u"No.", u"No. (行番号)", "00000000", "0123456789", Qt::AlignRight, Qt::Key_1},
    {u"Tick", u"Tick (先頭からのティック)", "0000000000", "0123456789", Qt::AlignRight, Qt::Key_2},
    {u"時間", u"時間 (時:分:秒.ミリ秒)", "0:00:00.000", "0123456789:.", Qt::AlignRight, Qt::Key_3},
    {u"小節:拍", u"小節:拍 (拍子記号による小節:拍:ティック)", "0000:00:0000", "0123456789:", Qt::AlignRight,
     Qt::Key_4},
    {u"Offset", u"Offset (ファイル内の位置)", "00000000", "0123456789ABCDEF", Qt::AlignLeft, Qt::Key_5},
    {u"内容", u"内容 (イベントの意味)", kMeaningSample, nullptr, Qt::AlignLeft, Qt::Key_6},
    {u"Gate", u"Gate (音の長さ、ティック)", "00000000+", "0123456789+", Qt::AlignRight, Qt::Key_7},
    {u"Trk", u"Trk (トラック番号)", "000", "0123456789", Qt::AlignRight, Qt::Key_unknown},
};

// The Gate cell of a note whose length is not known yet (its notes are
// being made), and what follows the length of a note that no note-off ends
// (measured to the track's last row).
constexpr std::string_view kGateComing = u8"\u2026";  // …
constexpr char kGateOpen = '+';

bool IsUtf8(ExtraColumns::Kind kind) { return kind == ExtraColumns::Meaning || kind == ExtraColumns::Gate; }

// A place's event read again: what it means.
smf::EventMeaning MeaningOf(const listing::RowPlaces& places, const listing::RowPlace& place) {
    return smf::MeaningAt(places.bytesOf(place), place.pos, place.before);
}

// The kinds whose cells need no place of the row: its number and its track.
bool Placeless(ExtraColumns::Kind kind) { return kind == ExtraColumns::Number || kind == ExtraColumns::Track; }

// A time in seconds, to the millisecond: "0.500 秒", "83.250 秒".
QString SecondsText(long long micros) {
    return QString::fromUtf16(u"%1.%2 秒").arg(micros / 1'000'000).arg(micros / 1000 % 1000, 3, 10, QLatin1Char('0'));
}

const KindInfo& infoOf(ExtraColumns::Kind kind) { return kInfo[static_cast<int>(kind)]; }

}  // namespace

ExtraColumns::ExtraColumns(ReportView* view, const session::Session& session)
    : QObject(view), m_view(view), m_model(qobject_cast<ListModel*>(view->model())), m_session(session) {
    if (m_model) {
        m_model->setMadeCells(this);
        // A new listing (or file) has other rows, and perhaps another timing.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_timeHint = m_barHint = 0; });
    }
}

ExtraColumns::~ExtraColumns() {
    if (m_model) m_model->setMadeCells(nullptr);
}

QString ExtraColumns::title(Kind kind) { return QString::fromUtf16(infoOf(kind).title); }

QKeySequence ExtraColumns::keyOf(Kind kind) { return QKeySequence(Qt::CTRL | infoOf(kind).key); }

bool ExtraColumns::isShown(Kind kind) const { return columnOf(kind) >= 0; }

int ExtraColumns::columnOf(Kind kind) const {
    const auto at = std::find(m_shown.begin(), m_shown.end(), kind);
    if (at == m_shown.end() || !m_model) return -1;
    return m_model->ownColumnCount() + static_cast<int>(at - m_shown.begin());
}

int ExtraColumns::widthOf(Kind kind) const {
    const QFontMetrics metrics = m_view->fontMetrics();
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const int cell = std::max(metrics.horizontalAdvance(QString::fromLatin1(infoOf(kind).sample)),
                              metrics.horizontalAdvance(widestOf(kind)));
    const int header = m_view->horizontalHeader()->fontMetrics().horizontalAdvance(title(kind));
    return std::max(cell, header) + 4 * margin + 4;
}

QString ExtraColumns::widestOf(Kind kind) const {
    // Every row listed, whatever a filter hides.
    const int rows = m_model ? m_model->listedRows() : 0;
    if (rows == 0) return {};
    // Row numbers, ticks and times only grow down the rows: the last row's
    // is the widest.  A bar's beat and tick take the sample's room.
    const auto zeros = [](std::string_view text) {
        QString wide = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        for (QChar& c : wide)
            if (c.isDigit()) c = QLatin1Char('0');
        return wide;
    };
    switch (kind) {
    case Number:
    case Ticks:
    case Time:
        return zeros(cellOf(rows - 1, kind));
    case Bar: {
        const std::string_view last = cellOf(rows - 1, kind);
        const std::size_t digits = std::min(last.find(':'), last.size());
        return digits ? QString(static_cast<qsizetype>(digits), QLatin1Char('0')) + QStringLiteral(":00:0000") : QString();
    }
    case Offset:
    case Meaning:
    case Gate:
    case Track:
        // As wide as their samples: an offset's digits are as many as the
        // file's size has, and the meanings and lengths vary too much to
        // follow the widest.
        break;
    }
    return {};
}

void ExtraColumns::fitToRows() {
    if (!m_model || !m_view) return;
    QHeaderView* header = m_view->horizontalHeader();
    for (const Kind kind : m_shown) {
        const int column = columnOf(kind);
        if (const int width = widthOf(kind); width > header->sectionSize(column)) header->resizeSection(column, width);
    }
}

std::vector<ExtraColumns::Kind> ExtraColumns::userShown() const {
    std::vector<Kind> kinds;
    for (const Kind kind : m_shown)
        if (kind != Track) kinds.push_back(kind);
    return kinds;
}

void ExtraColumns::setTrackShown(bool shown) {
    if (!m_model || !m_view || shown == isShown(Track)) return;
    QHeaderView* header = m_view->horizontalHeader();
    if (shown) {
        // The first made column, and the view's first of all: a row's track
        // reads before its position.
        m_shown.insert(m_shown.begin(), Track);
        m_model->insertMadeColumn(0, {title(Track), infoOf(Track).alignment, widthOf(Track)});
        const int column = m_model->ownColumnCount();
        header->resizeSection(column, widthOf(Track));
        header->moveSection(header->visualIndex(column), 0);
    } else {
        const int column = columnOf(Track);
        header->moveSection(header->visualIndex(column), column);
        m_shown.erase(m_shown.begin());
        m_model->removeMadeColumn(0);
    }
    reselectRowsWhole();
    emit shownChanged();
}

void ExtraColumns::setShown(Kind kind, bool shown) {
    if (kind == Track) return setTrackShown(shown);
    if (!m_model || !m_view || shown == isShown(kind)) return;
    // The kinds keep their order: a column goes in after those of kinds
    // before it.
    // Track, first, stays first.
    const int at = static_cast<int>(
        std::count_if(m_shown.begin(), m_shown.end(), [kind](Kind k) { return k < kind || k == Track; }));
    if (shown) {
        m_shown.insert(m_shown.begin() + at, kind);
        m_model->insertMadeColumn(at, {title(kind), infoOf(kind).alignment, widthOf(kind)});
        m_view->horizontalHeader()->resizeSection(m_model->ownColumnCount() + at, widthOf(kind));
        // Shown where the user looks: a column past the list's right edge
        // comes into view.
        m_view->scrollToColumn(m_model->ownColumnCount() + at);
    } else {
        m_shown.erase(m_shown.begin() + at);
        m_model->removeMadeColumn(at);
    }
    reselectRowsWhole();
    emit shownChanged();
}

// Rows are selected whole: a column that comes in is selected in the rows
// that were.
void ExtraColumns::reselectRowsWhole() {
    QItemSelectionModel* selection = m_view->selectionModel();
    if (!selection || m_model->columnCount() == 0) return;
    const std::vector<std::pair<int, int>> ranges = m_view->selectedRowRanges();
    if (ranges.empty()) return;
    QItemSelection whole;
    const int last = m_model->columnCount() - 1;
    for (const auto& [first, end] : ranges) whole.select(m_model->index(first, 0), m_model->index(end, last));
    selection->select(whole, QItemSelectionModel::ClearAndSelect);
}

void ExtraColumns::addItemsTo(QMenu& menu) {
    for (int k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        QAction* item = menu.addAction(QString::fromUtf16(infoOf(kind).item));
        item->setCheckable(true);
        item->setChecked(isShown(kind));
        item->setShortcut(keyOf(kind));
        connect(item, &QAction::triggered, this, [this, kind](bool on) { setShown(kind, on); });
    }
}

void ExtraColumns::setMiddleCOctave(int octave) {
    if (octave != smf::kMiddleCOctave3) octave = smf::kMiddleCOctave4;
    if (octave == m_middleC) return;
    m_middleC = octave;
    repaint(Meaning);
    emit middleCOctaveChanged();
}

void ExtraColumns::notesMade() { repaint(Gate); }

smf::MeaningTextOptions ExtraColumns::meaningOptions() const {
    smf::MeaningTextOptions options;
    options.middleCOctave = m_middleC;
    // The file's texts as the list reads them (its 文字コード).
    const encoding::Reading reading = m_model ? m_model->textReading() : encoding::Reading::Cp932;
    options.readText = [reading](std::string& out, std::string_view bytes) { encoding::AppendUtf8(out, bytes, reading); };
    return options;
}

// Down the 内容 column, the rows' meanings come from one walk from the
// first row's place, each event decoded once: 79 ms for a million rows
// against 105 ms with each row's place and meaning made apart (no row
// holding the text; bench/NOTES.md).
int ExtraColumns::findMeaningDown(int first, int last, const CellMatch& match, const RowsShown* shown) const {
    const listing::RowPlaces& places = m_session.listing().places;
    int pageFirst = 0;
    const std::span<const listing::RowPlace> page = places.pageOf(first, pageFirst);
    if (page.empty()) return -1;
    const listing::RowPlace& start = page[static_cast<size_t>(first - pageFirst)];
    smf::RowState from;
    from.pos = start.pos;
    from.decoder = start.before;
    const smf::MeaningTextOptions options = meaningOptions();
    std::string text;
    int found = -1;
    std::stop_source stop;
    smf::ForEachMeaning(
        places.bytes(), from, last - first + 1,
        [&](const smf::MeaningRow& r) {
            const int row = first + r.row;
            if (found >= 0 || (shown && !shown->shows(row))) return;
            text.clear();
            smf::AppendMeaningText(text, r.meaning, options);
            if (match.matchUtf8(text)) {
                found = row;
                stop.request_stop();
            }
        },
        stop.get_token());
    return found;
}

void ExtraColumns::repaint(Kind kind) {
    const int column = columnOf(kind);
    if (column < 0 || !m_model || m_model->rowCount() == 0) return;
    emit m_model->dataChanged(m_model->index(0, column), m_model->index(m_model->rowCount() - 1, column));
}

std::string_view ExtraColumns::write(smf::PlaceCell& cell, std::string& text, int row, const listing::RowPlace& place,
                                     Kind kind, const smf::Timing* t) const {
    switch (kind) {
    case Number:
        return {cell, smf::WriteCountCell(cell, static_cast<std::uint64_t>(row) + 1)};
    case Ticks:
        return {cell, smf::WriteCountCell(cell, place.tick)};
    case Time:
        if (!t || !t->time.Known()) return {};
        return {cell, smf::WriteTimeCell(cell, t->time.MicrosAt(place.tick, m_timeHint))};
    case Bar:
        if (!t || !t->meter.Known()) return {};
        return {cell, smf::WriteBarCell(cell, t->meter.At(place.tick, m_barHint))};
    case Offset: {
        // From the file's first byte, in as many digits as its last needs.
        const listing::RowPlaces& places = m_session.listing().places;
        const auto offset = static_cast<std::uint64_t>(places.fileOffset());
        const int digits = smf::OffsetDigits(offset + static_cast<std::uint64_t>(places.bytes().size));
        return {cell, smf::WriteOffsetCell(cell, offset + static_cast<std::uint64_t>(place.pos), digits)};
    }
    case Meaning:
        text.clear();
        smf::AppendMeaningText(text, MeaningOf(m_session.listing().places, place), meaningOptions());
        return text;
    case Track: {
        const int track = m_session.trackOfRow(row);
        if (track < 0) return {};
        return {cell, smf::WriteCountCell(cell, static_cast<std::uint64_t>(track) + 1)};
    }
    case Gate: {
        const session::ListingNotes* notes = m_session.notes();
        if (!notes || !notes->HasGates())
            return MeaningOf(m_session.listing().places, place).IsNoteStart() ? kGateComing : std::string_view();
        const std::optional<smf::Gate> gate = notes->GateOfRow(row, place.track, place.trackRow);
        if (!gate) return {};
        std::size_t n = smf::WriteCountCell(cell, gate->length);
        if (!gate->closed) cell[n++] = kGateOpen, cell[n] = '\0';
        return {cell, n};
    }
    }
    return {};
}

std::string_view ExtraColumns::cellOf(int row, Kind kind) const {
    const auto at = static_cast<size_t>(m_nextCell);
    m_nextCell = (m_nextCell + 1) % kValidFor;
    if (row < 0) return {};
    if (Placeless(kind)) return write(m_cells[at], m_texts[at], row, {}, kind, nullptr);
    int first = 0;
    const std::span<const listing::RowPlace> page = m_session.listing().places.pageOf(row, first);
    if (page.empty()) return {};
    return write(m_cells[at], m_texts[at], row, page[static_cast<size_t>(row - first)], kind,
                 kind == Time || kind == Bar ? m_session.timing() : nullptr);
}

std::string_view ExtraColumns::madeCell(int row, int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size()) return {};
    return cellOf(row, m_shown[static_cast<size_t>(column)]);
}

encoding::Reading ExtraColumns::madeReading(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size()) return encoding::Reading::Cp932;
    return IsUtf8(m_shown[static_cast<size_t>(column)]) ? encoding::Reading::Utf8 : encoding::Reading::Cp932;
}

// A note's Gate cell tells its time too, under the tempo map.
QString ExtraColumns::madeTip(int row, int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size() || m_shown[static_cast<size_t>(column)] != Gate)
        return {};
    const session::ListingNotes* notes = m_session.notes();
    int first = 0;
    const std::span<const listing::RowPlace> page = m_session.listing().places.pageOf(row, first);
    if (!notes || !notes->HasGates() || page.empty()) return {};
    const listing::RowPlace& place = page[static_cast<size_t>(row - first)];
    const std::optional<smf::Gate> gate = notes->GateOfRow(row, place.track, place.trackRow);
    if (!gate) return {};
    QString tip = gate->closed ? QString::fromUtf16(u"%1 ティック").arg(gate->length)
                               : QString::fromUtf16(u"ノートオフなし: トラックの最後の行まで %1 ティック").arg(gate->length);
    const smf::Timing* t = m_session.timing();
    if (t && t->time.Known())
        tip += QString::fromUtf16(u"、") + SecondsText(smf::GateMicros(t->time, place.tick, gate->length));
    return tip;
}

std::optional<std::bitset<128>> ExtraColumns::alphabet(int column) const {
    std::bitset<128> bytes;
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size()) return bytes;
    const Kind kind = m_shown[static_cast<size_t>(column)];
    const char* alphabet = infoOf(kind).alphabet;
    if (!alphabet || (kind == Gate && !m_session.notes())) return std::nullopt;
    for (const char* c = alphabet; *c; ++c) bytes.set(static_cast<unsigned char>(*c));
    return bytes;
}

std::size_t ExtraColumns::longest(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size() || !m_model) return 0;
    // Times and bars only grow with the ticks: none is longer than that of
    // the last tick there can be.  A bar's beat and tick within it take at
    // most 3 and 6 digits (255 beats, a beat of at most 4 * 32767 ticks).
    constexpr std::uint32_t kLastTick = 0xFFFFFFFFu;
    smf::PlaceCell cell;
    switch (m_shown[static_cast<size_t>(column)]) {
    case Number:
        return std::to_string(std::max(1, m_model->rowCount())).size();
    case Ticks:
        return smf::WriteCountCell(cell, kLastTick);
    case Time: {
        const smf::Timing* t = m_session.timing();
        return t && t->time.Known() ? smf::WriteTimeCell(cell, t->time.MicrosAt(kLastTick)) : 0;
    }
    case Bar: {
        const smf::Timing* t = m_session.timing();
        return t && t->meter.Known() ? smf::WriteCountCell(cell, static_cast<std::uint64_t>(t->meter.At(kLastTick).bar)) + 11
                                     : 0;
    }
    case Offset: {
        const listing::RowPlaces& places = m_session.listing().places;
        const auto last = static_cast<std::uint64_t>(places.fileOffset()) + static_cast<std::uint64_t>(places.bytes().size);
        return static_cast<std::size_t>(std::max(smf::OffsetDigits(last), 1));
    }
    case Meaning:
        return SIZE_MAX;  // a text event's whole text
    case Gate:
        return smf::WriteCountCell(cell, 0xFFFFFFFFu) + 1;
    case Track:
        return 5;  // 65535 tracks at most
    }
    return 0;
}

int ExtraColumns::findInColumn(int column, int first, int last, const CellMatch& match, const RowsShown* shown) const {
    if (column < 0 || static_cast<size_t>(column) >= m_shown.size()) return -1;
    const Kind kind = m_shown[static_cast<size_t>(column)];
    if (kind == Meaning && first <= last && !m_session.merged()) return findMeaningDown(first, last, match, shown);
    const int step = first <= last ? 1 : -1;
    const listing::RowPlaces& places = m_session.listing().places;
    const smf::Timing* timing = kind == Time || kind == Bar ? m_session.timing() : nullptr;
    smf::PlaceCell cell;
    std::string text;
    const bool utf8 = IsUtf8(kind);
    // The ticks, the time and the bar of a row are those of its ticks: rows
    // of one tick (a chord, its controllers) say what the first of them said.
    const bool byTick = kind == Ticks || kind == Time || kind == Bar;
    bool said = false;
    std::uint32_t saidTick = 0;
    // A page's places at a time, its rows in order.
    for (int row = first;;) {
        int pageFirst = 0;
        const std::span<const listing::RowPlace> page = Placeless(kind) ? std::span<const listing::RowPlace>()
                                                                        : places.pageOf(row, pageFirst);
        const int pageLast = page.empty() ? row : pageFirst + static_cast<int>(page.size()) - 1;
        for (;; row += step) {
            const listing::RowPlace place = page.empty() ? listing::RowPlace{} : page[static_cast<size_t>(row - pageFirst)];
            // A row the filter hides is not read; what a row of its tick said
            // stands for it all the same (it said no).
            if ((!shown || shown->shows(row)) && !(byTick && said && place.tick == saidTick)) {
                const std::string_view made =
                    Placeless(kind) || !page.empty() ? write(cell, text, row, place, kind, timing) : std::string_view();
                if (utf8 ? match.matchUtf8(made) : match.match(made) == CellMatch::Answer::Yes) return row;
                said = !page.empty();
                saidTick = place.tick;
            }
            if (row == last) return -1;
            if (!Placeless(kind) && (row + step < pageFirst || row + step > pageLast)) {
                row += step;
                break;
            }
        }
    }
}
