// The event list's tools (ListTools.h): the extra columns, find, go to and
// the row count, wired to the main window's list, keys and menus.

#include "app/ListTools.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>

#include "app/TarvokDlg.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ExtraColumns.h"
#include "platform/eventlist/FindBox.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "platform/eventlist/RowSearch.h"
#include "platform/eventlist/RowStatus.h"
#include "platform/eventlist/SearchPace.h"
#include "platform/tuning/MessagePump.h"
#include "smf/RowCells.h"
#include "smf/TempoMap.h"

namespace {

// Takes the u"" literals used below, which stay UTF-16 whatever the narrow character set is; the
// text has to end in a zero, since no length is passed.
QString Text(const char16_t* utf16) { return QString::fromUtf16(utf16); }

}  // namespace

// Turns every kind of place but a row number into a tick, then asks places for the first row at or
// after it. timing is called only under Bar and Time, so the other kinds never cause a tempo map
// to be made.
PlaceRow RowOfPlace(const GoToPlace& place, int rows, int division, const std::function<const smf::Timing*()>& timing,
                    const listing::RowPlaces& places) {
    std::uint64_t tick = 0;
    switch (place.kind) {
    case GoToPlace::Row:
        // Row numbers count from 1 and are not clamped: with 10 rows, 10 gives row 9, while 0 and
        // 11 are misses.
        if (place.first < 1 || place.first > rows) return {-1, PlaceRow::NoRowAfter};
        return {static_cast<int>(place.first - 1), PlaceRow::Found};
    case GoToPlace::Tick:
        // Held to kNoTick, so that a huge number ends as NoRowAfter below.
        tick = static_cast<std::uint64_t>(std::min<long long>(place.first, smf::kNoTick));
        break;
    case GoToPlace::Measure: {
        // As the Meas column counts them: four quarter notes a measure.
        if (division <= 0) return {-1, PlaceRow::NoMeasures};
        // Measures count from 1. The cap at 2^40 comes before the multiplications, to keep a huge
        // number from overflowing them. Measure 3 with second 96 is 2 * 4 + 96 / 48 = 10 quarters,
        // tick 4800 at division 480; the division by 48 drops its remainder, so 95 would give 9
        // quarters.
        const long long quarters = std::min<long long>(place.first - 1, 1LL << 40) * 4 + place.second / 48;
        tick = static_cast<std::uint64_t>(std::min<long long>(quarters * division, smf::kNoTick));
        break;
    }
    case GoToPlace::Bar:
    case GoToPlace::Time: {
        // An empty function and a null timing both end as NoBars or NoTimes, as does a timing
        // whose meter or time is not known.
        const smf::Timing* t = timing ? timing() : nullptr;
        const bool bar = place.kind == GoToPlace::Bar;
        if (!t || (bar ? !t->meter.Known() : !t->time.Known())) return {-1, bar ? PlaceRow::NoBars : PlaceRow::NoTimes};
        tick = bar ? t->meter.TickOf(place.first, place.second, place.third) : t->time.FirstTickAt(place.first);
        break;
    }
    }
    const int row = tick < smf::kNoTick ? places.firstRowAt(tick) : -1;
    // rows and places come in separately, so a row that places knows but the list does not have
    // counts as a miss.
    if (row < 0 || row >= rows) return {-1, PlaceRow::NoRowAfter};
    return {row, PlaceRow::Found};
}

// Needs the list control bound to its widget already. The lambdas capture this but are tied to the
// view, the header or the window, so this object has to last as long as those can still signal.
ListTools::ListTools(CTarvokDlg& dlg) : m_dlg(dlg) {
    m_view = qobject_cast<ReportView*>(dlg.m_listEvent.GetSafeWidget());
    // Without a ReportView over a ListModel nothing is wired: no keys, menus, columns or status,
    // and those pointers stay null, which is why later code tests them.
    if (!m_view || !model()) return;
    m_columns = new ExtraColumns(m_view, dlg.m_rowPlaces, [this] { return timing(); });
    m_status = new RowStatus(m_view);
    // The places are those of the rows in the list: emptied with them.
    QObject::connect(model(), &QAbstractItemModel::modelReset, m_view, [this] { m_dlg.m_rowPlaces.clear(); });
    // Showing or hiding a column changes the titles that an already made find box offers.
    QObject::connect(m_columns, &ExtraColumns::shownChanged, m_view, [this] { showColumnTitles(); });

    // The keys, wherever the focus is in the window.
    QWidget* window = m_view->window();
    // The window owns each shortcut as its parent, and is also the connection's context.
    const auto key = [window](const QKeySequence& keys, auto&& run) {
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, run);
    };
    key(QKeySequence::Find, [this] { OpenFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { FindNext(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(false); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { OpenGoTo(); });
    for (int k = 0; k < ExtraColumns::kKinds; ++k) {
        const auto kind = static_cast<ExtraColumns::Kind>(k);
        key(ExtraColumns::keyOf(kind), [this, kind] {
            if (m_columns) m_columns->toggle(kind);
        });
    }

    // The list's menu: find and go to, and the columns.
    m_view->addMenuPart([this](QMenu& menu) {
        // Worked out whenever this part runs. Find and go to stay enabled on an empty list, as
        // their boxes can open and say what is wrong.
        const bool rows = model() && model()->rowCount() > 0;
        QAction* find = menu.addAction(Text(u"検索(&F)..."), [this] { OpenFind(); });
        find->setShortcut(QKeySequence::Find);
        QAction* next = menu.addAction(Text(u"次を検索(&N)"), [this] { FindNext(true); });
        next->setShortcut(QKeySequence(Qt::Key_F3));
        next->setEnabled(rows);
        QAction* previous = menu.addAction(Text(u"前を検索(&P)"), [this] { FindNext(false); });
        previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
        previous->setEnabled(rows);
        QAction* goTo = menu.addAction(Text(u"移動(&G)..."), [this] { OpenGoTo(); });
        goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        menu.addSeparator();
        if (m_columns) m_columns->addItemsTo(*menu.addMenu(Text(u"列の表示(&C)")));
    });
    // The header's menu: the columns.
    QHeaderView* header = m_view->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QHeaderView::customContextMenuRequested, header, [this, header](const QPoint& at) {
        // Not while a handler lets messages through: the menu's own loop
        // would hold it up.
        if (InMessagePump() || !m_columns) return;
        QMenu menu(header);
        m_columns->addItemsTo(menu);
        menu.exec(header->mapToGlobal(at));
    });
}

// Defined here because the header only declares smf::Timing, and destroying the unique_ptrs in
// m_timings needs the whole type.
ListTools::~ListTools() = default;

ListModel* ListTools::model() const { return m_view ? qobject_cast<ListModel*>(m_view->model()) : nullptr; }

// The pointer returned belongs to m_timings and lasts until a call made after another file is
// loaded clears the map, so callers should not keep it.
const smf::Timing* ListTools::timing() {
    const listing::RowPlaces& places = m_dlg.m_rowPlaces;
    // Only the rows of the file loaded now have a timing.
    if (!places.buffer() || places.buffer() != m_dlg.m_spData) return nullptr;
    const std::shared_ptr<const BYTE[]>& file = m_dlg.m_spData;
    // Neither owner before the other means the same file. m_timingsOf is weak, so it does not own
    // the bytes, yet its control block lives on: a new file whose data lands at the old address is
    // still told apart.
    if (m_timingsOf.owner_before(file) || file.owner_before(m_timingsOf)) {
        m_timings.clear();
        m_timingsOf = file;
    }
    const smf::FileLayout& layout = m_dlg.m_layout;
    // The listed track is known by where its bytes start; -1 remains if no chunk starts there.
    int track = -1;
    for (size_t i = 0; i < layout.trackChunks.size(); ++i)
        if (layout.trackChunks[i].start == places.bytes().start) track = static_cast<int>(i);
    // With a shared timing every track uses the one entry at -1, so going from track 2 to track 5
    // makes nothing new.
    const int key = smf::TimingIsShared(layout) ? -1 : track;
    // A first request inserts a null entry, which the next step fills.
    std::unique_ptr<smf::Timing>& timing = m_timings[key];
    if (!timing)
        timing = std::make_unique<smf::Timing>(smf::TimingOfTrack(layout, m_dlg.m_pData, m_dlg.m_nDataSize, track));
    return timing.get();
}

// Does nothing until the find box exists; OpenFind calls it right after making the box, and
// shownChanged keeps it up to date from then on.
void ListTools::showColumnTitles() {
    ListModel* list = model();
    if (!m_find || !list) return;
    QStringList titles;
    for (int c = 0; c < list->columnCount(); ++c) titles << list->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    m_find->setColumns(titles);
}

// The listing is tested before the row count, so a list still empty because its listing has just
// begun is reported as being made, not as having no rows.
QString ListTools::busyReason() const {
    if (m_dlg.m_bListing || InMessagePump()) return Text(u"一覧の作成中はできません");
    if (!model() || model()->rowCount() == 0) return Text(u"一覧に行がありません");
    return {};
}

void ListTools::OpenFind() {
    if (!m_view) return;
    // Made on first use, and again if the window has destroyed it, since the QPointer then reads
    // null.
    if (!m_find) {
        m_find = new FindBox(m_view->window());
        QObject::connect(m_find, &FindBox::findRequested, m_find, [this](bool down) { FindNext(down); });
        showColumnTitles();
    }
    m_find->showBeside(m_view->window());
}

// Keeps the current column, or takes column 0 when there is no current cell, so that moving by
// rows does not jump sideways.
void ListTools::selectRow(int row) {
    ListModel* list = model();
    if (!list || !m_view->selectionModel()) return;
    const QModelIndex current = m_view->currentIndex();
    const QModelIndex index = list->index(row, current.isValid() ? current.column() : 0);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ListTools::FindNext(bool down) {
    // F3 pressed while a search lets messages through finds nothing more.
    if (m_searching || !m_view) return;
    if (!m_find || m_find->text().isEmpty()) {
        OpenFind();
        if (m_find) m_find->say(Text(u"検索する文字列を入力してください"));
        return;
    }
    FindBox* box = m_find;
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        box->say(busy);
        return;
    }
    ListModel* list = model();
    const QString needle = box->text();
    // The listing's own position and delta cells hold digits and little else.
    const RowSearch search(*list, needle, box->caseSensitivity(), box->column(),
                           {smf::kPositionCellBytes, smf::kDeltaCellBytes});
    const QModelIndex current = m_view->currentIndex();

    // A long search lets window messages through once a frame, as a listing
    // does, and stops on Esc, when the rows change or the window closes.
    m_searching = true;
    // Both callbacks and the reset handler share this flag: it stops the search and later picks
    // the message that says why.
    bool rowsChanged = false;
    const QMetaObject::Connection reset =
        QObject::connect(list, &QAbstractItemModel::modelAboutToBeReset, [&rowsChanged] { rowsChanged = true; });
    // Messages let through may destroy the view or the box; these turn null then, where the plain
    // box pointer would dangle.
    const QPointer<ReportView> view = m_view;
    const QPointer<FindBox> watchedBox = box;
    SearchOutcome outcome;
    {
        SearchPace pace(
            listing::TheListingShape().frame,
            [&](int percent) {
                if (watchedBox) watchedBox->say(Text(u"検索中... %1%  (Esc で中止)").arg(percent));
            },
            [&] {
                search.forget();
                // The order matters: m_dlg is asked only while the view still exists.
                return !rowsChanged && view && m_dlg.ContinueModal();
            });
        // Starts from the current row, or from -1 when there is none.
        outcome = SearchRows(
            list->rowCount(), current.isValid() ? current.row() : -1, down,
            [&search](int first, int last) { return search.firstMatch(first, last); }, pace);
    }
    // The handler writes to a local variable and has no context object to end it, so it must be
    // cut before this function returns.
    QObject::disconnect(reset);
    m_searching = false;
    // With the view or the box gone there is nothing to select in or report to.
    if (!view || !watchedBox) return;

    QString said;
    if (outcome.stopped) {
        said = rowsChanged ? Text(u"一覧が変わったので検索をやめました") : Text(u"検索を中止しました");
    } else if (outcome.row < 0) {
        said = Text(u"「%1」は見つかりません").arg(needle);
    } else {
        // Rows count from 0 here and from 1 in the messages: row 41 is reported as 42.
        selectRow(outcome.row);
        said = Text(u"行 %1 で見つかりました").arg(outcome.row + 1);
        if (outcome.wrapped)
            said = (down ? Text(u"末尾を越えて先頭から検索しました。") : Text(u"先頭を越えて末尾から検索しました。")) +
                   said;
    }
    box->say(said);
    if (m_status) m_status->refresh();
}

void ListTools::OpenGoTo() {
    if (!m_view) return;
    if (!m_goTo) {
        m_goTo = new GoToBox(m_view->window());
        QObject::connect(m_goTo, &GoToBox::goRequested, m_goTo,
                         [this](const std::optional<GoToPlace>& place) { GoTo(place); });
    }
    m_goTo->showBeside(m_view->window());
}

// An empty place means the box could not read what was typed. Every way out leaves a message in
// the box, and the selection moves only when a row was found.
void ListTools::GoTo(const std::optional<GoToPlace>& place) {
    if (!m_goTo || !m_view) return;
    if (!place) {
        m_goTo->say(Text(u"位置が読めません"));
        return;
    }
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        m_goTo->say(busy);
        return;
    }
    const PlaceRow at = RowOfPlace(*place, model()->rowCount(), m_dlg.m_layout.division, [this] { return timing(); },
                                   m_dlg.m_rowPlaces);
    // Each miss returns with its own message; only Found goes on to the selection.
    switch (at.miss) {
    case PlaceRow::NoMeasures: m_goTo->say(Text(u"分解能が 0 のファイルには小節がありません")); return;
    case PlaceRow::NoBars: m_goTo->say(Text(u"このファイルの分解能では小節:拍が決まりません")); return;
    case PlaceRow::NoTimes: m_goTo->say(Text(u"このファイルの分解能では時間が決まりません")); return;
    case PlaceRow::NoRowAfter: m_goTo->say(Text(u"そこから後に行はありません")); return;
    case PlaceRow::Found: break;
    }
    const int row = at.row;
    selectRow(row);
    m_goTo->say(Text(u"行 %1 に移動しました").arg(row + 1));
    if (m_status) m_status->refresh();
}

void ListTools::ListingEnded() {
    if (m_status) m_status->refresh();
}
