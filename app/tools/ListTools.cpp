// The event list's tools (ListTools.h): the extra columns, find, go to,
// the row count and the reading of the file's texts, wired to the list, the
// window's keys and the menus.

#include "app/tools/ListTools.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "app/tools/SearchPace.h"
#include "app/tools/TextReadingMenu.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "platform/tuning/MessagePump.h"
#include "rows/ListStore.h"
#include "session/Session.h"
#include "smf/RowCells.h"

namespace {

QString Text(const char16_t* utf16) { return QString::fromUtf16(utf16); }

QString RowName(const ListModel& list, int row);
// The listing's own columns of positions and delta times.
constexpr int kPositionColumn = 0;
constexpr int kDeltaColumn = 1;

// What the find box says after a search for needle.
QString SaidAfterSearch(const SearchOutcome& outcome, bool rowsChanged, const QString& needle, bool down,
                        const ListModel& list) {
    if (outcome.stopped)
        return rowsChanged ? Text(u"一覧が変わったので検索をやめました") : Text(u"検索を中止しました");
    if (outcome.row < 0) return Text(u"「%1」は見つかりません").arg(needle);
    const QString found = Text(u"%1 で見つかりました").arg(RowName(list, outcome.row));
    if (!outcome.wrapped) return found;
    return (down ? Text(u"末尾を越えて先頭から検索しました。") : Text(u"先頭を越えて末尾から検索しました。")) + found;
}

// What the go-to box says when there is no row to go to.
QString WhyNoRow(session::GoToRow::Outcome outcome) {
    switch (outcome) {
    case session::GoToRow::NoMeasures:
        return Text(u"分解能が 0 のファイルには小節がありません");
    case session::GoToRow::NoBars:
        return Text(u"このファイルの分解能では小節:拍が決まりません");
    case session::GoToRow::NoTimes:
        return Text(u"このファイルの分解能では時間が決まりません");
    case session::GoToRow::NotYet:
        return Text(u"テンポと拍子を調べています…");
    case session::GoToRow::Found:
    case session::GoToRow::NoneAfter:
        break;
    }
    return Text(u"そこから後に行はありません");
}

// A row of the list as the boxes name it: its place in the list, and while
// a filter hides rows, its number in the listing (the No. column's) too.
QString RowName(const ListModel& list, int row) {
    if (!list.filtered()) return Text(u"行 %1").arg(row + 1);
    return Text(u"行 %1 (No. %2)").arg(row + 1).arg(list.storeRow(row) + 1);
}

}  // namespace

// Where the thread that made a listing's notes says so: a call posted to a
// receiver of the tools' own on the window's thread, which goes with the
// tools (and the calls posted to it with it), so that nothing it posts
// reaches tools that are gone.
class ListTools::NotesMailbox {
public:
    explicit NotesMailbox(ListTools& tools) : m_tools(&tools), m_receiver(std::make_unique<QObject>()) {}

    // On any thread.
    void post() {
        std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(
                m_receiver.get(), [this] { m_tools->notesMade(); }, Qt::QueuedConnection);
    }
    // The tools go, on the window's thread.
    void close() {
        std::unique_ptr<QObject> receiver;
        {
            std::lock_guard lock(m_mutex);
            receiver = std::move(m_receiver);
        }
    }

private:
    std::mutex m_mutex;
    ListTools* const m_tools;
    std::unique_ptr<QObject> m_receiver;
};

ListTools::ListTools(session::Session& session, ReportView* view, std::function<bool()> windowRuns)
    : m_session(session), m_windowRuns(std::move(windowRuns)), m_view(view),
      m_notesMailbox(std::make_shared<NotesMailbox>(*this)) {
    if (!m_view || !model()) return;
    // The reading of the file's texts comes first in the list's menu, after
    // コピー, once a view.
    AddTextReadingMenu(*m_view);
    m_columns = new ExtraColumns(m_view, m_session);
    m_filter = new ListFilter(m_view, m_session, [this] { askNotes(); });
    m_status = new RowStatus(m_view);
    // The button beside the row count opens the filter's box.
    auto* button = new QToolButton(m_view->parentWidget());
    button->setObjectName(QStringLiteral("filterButton"));
    button->setText(Text(u"絞り込み..."));
    button->setToolTip(Text(u"行をイベントの種類とチャンネルで絞り込みます (Ctrl+L)"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(m_view->font());
    QObject::connect(button, &QToolButton::clicked, button, [this] { OpenFilter(); });
    m_status->setButton(button);
    QObject::connect(m_columns, &ExtraColumns::shownChanged, m_view, [this] {
        showColumnTitles();
        applyUserWidths();
        if (m_columns->isShown(ExtraColumns::Gate) && !m_session.listing().running) askNotes();
    });
    QObject::connect(m_filter, &ListFilter::filterChanged, m_view, [this] {
        if (m_status) m_status->refresh();
        sayRowsShown();
    });
    if (ListModel* list = model()) {
        QObject::connect(list, &QAbstractItemModel::modelReset, m_view, [this] { sayRowsShown(); });
        QObject::connect(list, &QAbstractItemModel::rowsInserted, m_view, [this] {
            if (!InMessagePump()) sayRowsShown();
        });
    }
    addKeysAndMenus();
    watchUserSizing();
    // The picture goes to a row as go to does: the first the list shows at
    // or after the listing's row.
    m_roll = new RollPane(m_session, m_view, m_filter, m_columns, [this] { askNotes(); }, [this](int row) {
        ListModel* list = model();
        if (!list || !busyReason().isEmpty()) return;
        const int shown = list->rowAtOrAfter(row);
        if (shown >= list->rowCount()) return;
        selectRow(shown);
        if (m_status) m_status->refresh();
    });
}

namespace {

// Tells whether a mouse button is down on the list's header (or it was
// double-clicked there): while it is, a column that changes its width is
// given it by the user.
class SizingWatch : public QObject {
public:
    SizingWatch(QObject* parent, bool& sizing) : QObject(parent), m_sizing(sizing) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: m_sizing = true; break;
        case QEvent::MouseButtonRelease: m_sizing = false; break;
        default: break;
        }
        return false;
    }

private:
    bool& m_sizing;
};

}  // namespace

void ListTools::watchUserSizing() {
    QHeaderView* header = m_view->horizontalHeader();
    header->viewport()->installEventFilter(new SizingWatch(header, m_userSizing));
    QObject::connect(header, &QHeaderView::sectionResized, header, [this, header](int column, int, int width) {
        // The last column takes the spare width: that is none the user gave.
        if (!m_userSizing || !model() || (header->stretchLastSection() && header->visualIndex(column) == header->count() - 1))
            return;
        const std::string key = ColumnKey(model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        if (!key.empty()) m_userWidths[key] = width;
    });
}

void ListTools::applyUserWidths() {
    ListModel* list = model();
    if (!list || !m_view) return;
    for (int c = 0; c < list->columnCount(); ++c) {
        const auto width = m_userWidths.find(ColumnKey(list->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        if (width != m_userWidths.end() && m_view->horizontalHeader()->sectionSize(c) != width->second)
            m_view->horizontalHeader()->resizeSection(c, width->second);
    }
}

void ListTools::Restore(const Choices& choices) {
    ListModel* list = model();
    if (!list || !m_columns) return;
    if (choices.textReading) list->setTextReading(*choices.textReading);
    m_userWidths = choices.columnWidths;
    if (choices.columnsShown)
        for (const ExtraColumns::Kind kind : *choices.columnsShown) m_columns->setShown(kind, true);
    applyUserWidths();
    m_findPlace = choices.findBoxPlace;
    m_goToPlace = choices.goToBoxPlace;
    m_filterPlace = choices.filterBoxPlace;
    if (choices.middleCOctave) m_columns->setMiddleCOctave(*choices.middleCOctave);
    if (m_roll) m_roll->restore(choices);
}

void ListTools::Keep(Choices& choices) const {
    if (ListModel* list = model()) {
        const encoding::Reading reading = list->textReading();
        choices.textReading = encoding::IsAuto(reading) ? encoding::Reading::Auto : reading;
    }
    if (m_columns) choices.columnsShown = m_columns->userShown();
    choices.columnWidths = m_userWidths;
    // A box shown this time is where it was left; one not shown is where it
    // was kept.
    choices.findBoxPlace = m_find && m_find->testAttribute(Qt::WA_Moved) ? std::optional(m_find->pos()) : m_findPlace;
    choices.goToBoxPlace = m_goTo && m_goTo->testAttribute(Qt::WA_Moved) ? std::optional(m_goTo->pos()) : m_goToPlace;
    choices.filterBoxPlace =
        m_filterBox && m_filterBox->testAttribute(Qt::WA_Moved) ? std::optional(m_filterBox->pos()) : m_filterPlace;
    if (m_columns) choices.middleCOctave = m_columns->middleCOctave();
    if (m_roll) m_roll->keep(choices);
}

ListTools::~ListTools() { m_notesMailbox->close(); }

void ListTools::askNotes() {
    if (m_session.notesAsked() || m_session.listing().track < 0) return;
    m_session.makeNotes([mailbox = m_notesMailbox] { mailbox->post(); });
}

void ListTools::notesMade() {
    if (!m_session.notes()) return;
    if (m_columns) m_columns->notesMade();
    if (m_filter) m_filter->notesMade();
    if (m_roll) m_roll->notesMade();
    if (m_status && !InMessagePump()) m_status->refresh();
    sayRowsShown();
}

void ListTools::sayRowsShown() {
    ListModel* list = model();
    if (!m_filterBox || !list) return;
    const int listed = list->store().rowCount();
    if (listed == 0) {
        m_filterBox->say({});
    } else if (!list->filtered()) {
        m_filterBox->say(Text(u"全 %1 行を表示").arg(listed));
    } else if (list->listedRows() < listed && list->rowCount() == 0) {
        m_filterBox->say(Text(u"絞り込み中..."));
    } else {
        m_filterBox->say(Text(u"%1 行を表示 (全 %2 行)").arg(list->rowCount()).arg(listed));
    }
}

void ListTools::OpenFilter() {
    if (!m_view || !m_filter) return;
    if (!m_filterBox) m_filterBox = new FilterBox(m_view->window(), *m_filter);
    sayRowsShown();
    m_filterBox->showBeside(m_view->window(), m_view, m_filterPlace, {m_find.data(), m_goTo.data()});
}

void ListTools::addNoteNamingItems(QMenu& menu) {
    if (!m_columns) return;
    auto* group = new QActionGroup(&menu);
    struct Item {
        int octave;
        const char16_t* text;
    };
    static constexpr Item kItems[] = {
        {smf::kMiddleCOctave4, u"ノート 60 を C4 (&4)"},
        {smf::kMiddleCOctave3, u"ノート 60 を C3 (&3)"},
    };
    for (const Item& item : kItems) {
        QAction* action = menu.addAction(QString::fromUtf16(item.text));
        action->setCheckable(true);
        action->setChecked(m_columns->middleCOctave() == item.octave);
        group->addAction(action);
        const int octave = item.octave;
        QObject::connect(action, &QAction::triggered, m_columns, [this, octave] {
            if (m_columns) m_columns->setMiddleCOctave(octave);
        });
    }
}

void ListTools::addKeysAndMenus() {
    // The keys, wherever the focus is in the window.
    QWidget* window = m_view->window();
    const auto key = [window](const QKeySequence& keys, auto&& run) {
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, run);
    };
    key(QKeySequence::Find, [this] { OpenFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { FindNext(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(false); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { OpenGoTo(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { OpenFilter(); });
    for (int k = 0; k < ExtraColumns::kKinds; ++k) {
        const auto kind = static_cast<ExtraColumns::Kind>(k);
        key(ExtraColumns::keyOf(kind), [this, kind] {
            if (m_columns) m_columns->toggle(kind);
        });
    }

    // The list's menu: find and go to, and the columns.
    m_view->addMenuPart([this](QMenu& menu) {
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
        if (m_filter) {
            QMenu* filter = menu.addMenu(Text(u"絞り込み(&L)"));
            QAction* box = filter->addAction(Text(u"条件の設定(&W)..."), [this] { OpenFilter(); });
            box->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
            m_filter->addItemsTo(*filter);
        }
        addNoteNamingItems(*menu.addMenu(Text(u"音名(&O)")));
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

ListModel* ListTools::model() const { return m_view ? qobject_cast<ListModel*>(m_view->model()) : nullptr; }

void ListTools::showColumnTitles() {
    ListModel* list = model();
    if (!m_find || !list) return;
    QStringList titles;
    for (int c = 0; c < list->columnCount(); ++c) titles << list->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    m_find->setColumns(titles);
}

QString ListTools::busyReason() const {
    if (m_session.listing().running || InMessagePump()) return Text(u"一覧の作成中はできません");
    if (!model() || model()->rowCount() == 0) return Text(u"一覧に行がありません");
    return {};
}

void ListTools::selectRow(int row) {
    ListModel* list = model();
    if (!list || !m_view->selectionModel()) return;
    const QModelIndex current = m_view->currentIndex();
    const QModelIndex index = list->index(row, current.isValid() ? current.column() : 0);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// --- Find ----------------------------------------------------------------------

void ListTools::OpenFind() {
    if (!m_view) return;
    if (!m_find) {
        m_find = new FindBox(m_view->window());
        QObject::connect(m_find, &FindBox::findRequested, m_find, [this](bool down) { FindNext(down); });
        showColumnTitles();
    }
    m_find->showBeside(m_view->window(), m_view, m_findPlace, {m_goTo.data(), m_filterBox.data()});
}

void ListTools::FindNext(bool down) {
    // F3 pressed while a search lets messages through finds nothing more.
    if (m_searching || !m_view) return;
    if (!m_find || m_find->text().isEmpty()) {
        OpenFind();
        if (m_find) m_find->say(Text(u"検索する文字列を入力してください"));
        return;
    }
    const QPointer<FindBox> box = m_find;
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        box->say(busy);
        return;
    }
    // The columns of times and bars have no cells before the timing is
    // made: the search is made once it is.
    if (m_session.timingPending() && m_columns) {
        const int column = box->column();
        const bool timed = std::any_of(m_columns->shown().begin(), m_columns->shown().end(), [&](ExtraColumns::Kind k) {
            return (k == ExtraColumns::Time || k == ExtraColumns::Bar) && (column < 0 || column == m_columns->columnOf(k));
        });
        if (timed) {
            m_pendingFind = down;
            box->say(Text(u"テンポと拍子を調べています…"));
            return;
        }
    }
    const QString needle = box->text();
    // The Gate cells say how long the notes last once the notes are made
    // (a few tens of milliseconds for a million rows, on their thread).
    if (m_columns && m_columns->isShown(ExtraColumns::Gate) &&
        (box->column() < 0 || box->column() == m_columns->columnOf(ExtraColumns::Gate))) {
        askNotes();
        m_session.waitForNotes();
    }
    // The listing's own position and delta cells hold digits and little else.
    const RowSearch search(*model(), m_columns, needle, box->caseSensitivity(), box->column(),
                           {smf::kPositionCellBytes, smf::kDeltaCellBytes});
    const QPointer<ReportView> view = m_view;
    bool rowsChanged = false;
    const SearchOutcome outcome = searchPaced(search, down, rowsChanged);
    // Closed while messages were let through.
    if (!view || !box) return;
    if (!outcome.stopped && outcome.row >= 0) selectRow(outcome.row);
    box->say(SaidAfterSearch(outcome, rowsChanged, needle, down, *model()));
    if (m_status) m_status->refresh();
}

// A long search lets window messages through once a frame, as a listing
// does, and stops on Esc, when the rows change or the window closes.
SearchOutcome ListTools::searchPaced(const RowSearch& search, bool down, bool& rowsChanged) {
    ListModel* list = model();
    const QModelIndex current = m_view->currentIndex();
    m_searching = true;
    const QMetaObject::Connection reset =
        QObject::connect(list, &QAbstractItemModel::modelAboutToBeReset, [&rowsChanged] { rowsChanged = true; });
    const QPointer<ReportView> view = m_view;
    const QPointer<FindBox> box = m_find;
    SearchOutcome outcome;
    {
        SearchPace pace(
            listing::TheListingShape().frame,
            [&](int percent) {
                if (box) box->say(Text(u"検索中... %1%  (Esc で中止)").arg(percent));
            },
            [&] {
                search.forget();
                return !rowsChanged && view && (!m_windowRuns || m_windowRuns());
            });
        outcome = SearchRows(
            list->rowCount(), current.isValid() ? current.row() : -1, down,
            [&search](int first, int last) { return search.firstMatch(first, last); }, pace);
    }
    QObject::disconnect(reset);
    m_searching = false;
    return outcome;
}

// --- Go to ---------------------------------------------------------------------

void ListTools::OpenGoTo() {
    if (!m_view) return;
    if (!m_goTo) {
        m_goTo = new GoToBox(m_view->window());
        QObject::connect(m_goTo, &GoToBox::goRequested, m_goTo, [this] { GoTo(m_goTo->place()); });
    }
    m_goTo->showBeside(m_view->window(), m_view, m_goToPlace, {m_find.data(), m_filterBox.data()});
}

void ListTools::GoTo(const std::optional<session::Place>& place) {
    if (!m_goTo || !m_view) return;
    m_goTo->say(goTo(place));
}

QString ListTools::goTo(const std::optional<session::Place>& place) {
    if (!place) return Text(u"位置が読めません");
    if (const QString busy = busyReason(); !busy.isEmpty()) return busy;
    ListModel& list = *model();
    // Among the rows listed; the first of them the list shows.
    const session::GoToRow to = session::FindRow(m_session, *place, list.listedRows());
    if (to.outcome == session::GoToRow::NotYet) m_pendingGoTo = place;
    if (to.outcome != session::GoToRow::Found) return WhyNoRow(to.outcome);
    const int row = list.rowAtOrAfter(to.row);
    if (row >= list.rowCount()) return WhyNoRow(session::GoToRow::NoneAfter);
    selectRow(row);
    if (m_status) m_status->refresh();
    return Text(u"%1 に移動しました").arg(RowName(list, row));
}

// A filter needs the rows' classes to show the rows as they come: they are
// made beside the listing.  The Gate column alone waits for its end, when
// the rows are counted (their classes then take one byte each from the
// start, and the notes are not made beside the listing's own threads).
void ListTools::ListingStarted() {
    // A merged listing's rows each say their track, first in the view, and
    // the copy's lines start with it, as the saved file's do.
    if (m_columns) m_columns->setTrackShown(m_session.merged());
    if (ListModel* list = model()) {
        if (!m_session.merged()) {
            list->setLeadCell({});
        } else {
            list->setLeadCell([this, cell = std::make_shared<std::string>()](int row) {
                *cell = std::to_string(m_session.trackOfRow(row) + 1);
                return std::string_view(*cell);
            });
        }
    }
    if (m_filter) m_filter->listingStarted();
    if (m_roll) m_roll->listingStarted();
}

void ListTools::TimingReady() {
    if (!m_view || !m_session.timing()) return;
    // The cells of times and bars, empty until now.
    if (m_columns && (m_columns->isShown(ExtraColumns::Time) || m_columns->isShown(ExtraColumns::Bar))) {
        m_view->viewport()->update();
        if (!m_session.listing().running) {
            m_columns->fitToRows();
            applyUserWidths();
        }
    }
    if (const std::optional<session::Place> place = std::exchange(m_pendingGoTo, std::nullopt)) GoTo(place);
    if (const std::optional<bool> down = std::exchange(m_pendingFind, std::nullopt)) FindNext(*down);
}

std::function<void()> ListTools::TimingReadyCall() {
    if (!m_view) return {};
    // The view lives until the session is told to call no more (the
    // window's end); a call posted to it and not yet made goes with it.
    return [this, view = m_view.data()] { QMetaObject::invokeMethod(view, [this] { TimingReady(); }, Qt::QueuedConnection); };
}

void ListTools::ListingEnded() {
    if (m_columns && m_columns->isShown(ExtraColumns::Gate)) askNotes();
    if (ListModel* list = model()) list->compact();
    if (m_status) m_status->refresh();
    sayRowsShown();
    fitPositionColumns();
    if (m_columns) m_columns->fitToRows();
    applyUserWidths();
    if (m_roll) m_roll->listingEnded();
}

void ListTools::fitPositionColumns() {
    ListModel* list = model();
    // Every row listed, whatever a filter hides.
    const int rows = list ? list->listedRows() : 0;
    if (rows == 0) return;
    const ListStore& store = list->store();
    // A measure's quarter is at most three digits ("2,144"), and measures
    // only grow down the rows: the widest Meas cell is that many digits
    // more than the last measure's.  The widest delta is looked for, in one
    // pass over the column's references (1.2 ms for 1,000,000 rows, 11 ms
    // for 10,000,000: bench/NOTES.md).
    const std::string_view last = store.cell(rows - 1, kPositionColumn);
    const std::size_t measureDigits = std::min(last.find(','), last.size());
    std::size_t deltaDigits = 0;
    store.findInColumn(kDeltaColumn, 0, rows - 1, [&deltaDigits](int, std::string_view text, const std::uint64_t*) {
        deltaDigits = std::max(deltaDigits, text.size());
        return false;
    });
    const QFontMetrics metrics = m_view->fontMetrics();
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const std::pair<int, QString> widest[] = {
        {kPositionColumn, QString(static_cast<qsizetype>(measureDigits), QLatin1Char('0')) + QStringLiteral(",000")},
        {kDeltaColumn, QString(static_cast<qsizetype>(deltaDigits), QLatin1Char('0'))},
    };
    QHeaderView* header = m_view->horizontalHeader();
    for (const auto& [column, text] : widest) {
        const int width = metrics.horizontalAdvance(text) + 4 * margin + 4;
        if (width > header->sectionSize(column)) header->resizeSection(column, width);
    }
}
