/*
 * Holds the classes, channels and hidden tracks that decide which rows pass, and has the list's
 * model show those rows. The setters build a new state and hand it to change, which drops it when
 * nothing differs and otherwise runs apply, then emits filterChanged. apply gives this object to
 * the model as its RowsShown; appendShown and shows answer from the session's notes and row
 * tracks. The notes may come after the filter is set, so apply asks for them and remembers the
 * current row, and notesMade applies the filter again.
 */
#include "app/tools/ListFilter.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <deque>

#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "session/Session.h"

namespace {

using smf::EventClass;

// Indexed by smf::EventClass, so the order must follow that enum. The mnemonics differ from one
// another and from the A, L and R that addItemsTo uses in the same menu.
constexpr const char16_t* kClassTexts[smf::kEventClasses] = {
    u"ノート(&N)",
    u"ポリフォニック キープレッシャー(&K)",
    u"コントロールチェンジ(&C)",
    u"プログラムチェンジ(&P)",
    u"チャンネルプレッシャー(&H)",
    u"ピッチベンド(&B)",
    u"システムエクスクルーシブ(&X)",
    u"テキスト、名前、歌詞、マーカー(&T)",
    u"テンポ、拍子、調(&M)",
    u"その他のメタイベント(&O)",
    u"システムメッセージ (F1..FE)(&S)",
    u"不正・未定義のイベント(&U)",
};

}  // namespace

ListFilter::ListFilter(ReportView* view, const session::Session& session, std::function<void()> askNotes)
    : QObject(view), m_view(view), m_session(session), m_askNotes(std::move(askNotes)) {
    // The view must have its ListModel by now, as the connections are made just here. The
    // empty-list message depends on the row counts, so it is worked out again after a reset or an
    // insertion.
    if (ListModel* list = model()) {
        connect(list, &QAbstractItemModel::modelReset, this, &ListFilter::sayWhenEmpty);
        connect(list, &QAbstractItemModel::rowsInserted, this, &ListFilter::sayWhenEmpty);
    }
}

QString ListFilter::classText(EventClass c) { return QString::fromUtf16(kClassTexts[static_cast<int>(c)]); }

// Null once the view is gone (the QPointer clears itself) or while its model is of another type;
// callers have to check.
ListModel* ListFilter::model() const { return m_view ? qobject_cast<ListModel*>(m_view->model()) : nullptr; }

void ListFilter::setFilter(const smf::RowFilter& filter) { change(filter, m_hiddenTracks); }

// Shown tracks at the end of hiddenTracks are cut off so that equal states compare equal: {false,
// true, false} becomes {false, true}, and {false} becomes empty. Otherwise hiding a track and
// showing it again would leave a state that looks different from the first.
void ListFilter::change(const smf::RowFilter& filter, std::vector<bool> hiddenTracks) {
    while (!hiddenTracks.empty() && !hiddenTracks.back()) hiddenTracks.pop_back();
    if (filter.Classes() == m_filter.Classes() && filter.Channels() == m_filter.Channels() &&
        hiddenTracks == m_hiddenTracks)
        return;
    // Stored before apply, which works from these members; the signal comes last, so that its
    // receivers find the list already updated.
    m_filter = filter;
    m_hiddenTracks = std::move(hiddenTracks);
    apply();
    emit filterChanged();
}

bool ListFilter::trackShown(int track) const {
    // Tracks past the vector's end are shown: change keeps it no longer than its last hidden
    // track.
    return track < 0 || static_cast<std::size_t>(track) >= m_hiddenTracks.size() ||
           !m_hiddenTracks[static_cast<std::size_t>(track)];
}

void ListFilter::setTrackShown(int track, bool shown) {
    // The listing keeps a row's track in 16 bits, and appendShown copies the hidden tracks into a
    // table of 0x10000 places, which a larger number would overrun.
    if (track < 0 || track > 0xFFFF) return;
    // A copy, because change compares the new state with m_hiddenTracks to see whether anything
    // differs.
    std::vector<bool> hidden = m_hiddenTracks;
    if (hidden.size() <= static_cast<std::size_t>(track)) hidden.resize(static_cast<std::size_t>(track) + 1);
    hidden[static_cast<std::size_t>(track)] = !shown;
    change(m_filter, std::move(hidden));
}

void ListFilter::setAllTracksShown(bool shown) {
    // Starts with nothing hidden, so a track hidden earlier that isn't in this listing becomes
    // shown again, even when hiding all.
    std::vector<bool> hidden;
    if (!shown)
        for (const int track : m_session.listing().merged) {
            if (hidden.size() <= static_cast<std::size_t>(track)) hidden.resize(static_cast<std::size_t>(track) + 1);
            hidden[static_cast<std::size_t>(track)] = true;
        }
    change(m_filter, std::move(hidden));
}

bool ListFilter::tracksFiltered() const {
    // Hidden tracks count only where the merged listing has one of them: with tracks 0 and 2
    // listed and just track 5 hidden, nothing is filtered.
    if (!m_session.merged()) return false;
    for (const int track : m_session.listing().merged)
        if (!trackShown(track)) return true;
    return false;
}

void ListFilter::setClassShown(EventClass c, bool shown) {
    const std::uint16_t bit = smf::RowFilter::ClassBit(c);
    // One bit is set or cleared and the rest kept: hiding bit 0x4 turns 0x7 into 0x3. The
    // arithmetic is done in int, hence the cast back to 16 bits.
    setFilter({static_cast<std::uint16_t>(shown ? m_filter.Classes() | bit : m_filter.Classes() & ~bit), m_filter.Channels()});
}

void ListFilter::setChannelShown(int channel, bool shown) {
    // Channels count from 1 here; other numbers are dropped before a bit is made from them.
    if (channel < 1 || channel > 16) return;
    const std::uint16_t bit = smf::RowFilter::ChannelBit(channel);
    setFilter({m_filter.Classes(), static_cast<std::uint16_t>(shown ? m_filter.Channels() | bit : m_filter.Channels() & ~bit)});
}

void ListFilter::listingStarted() {
    // A store row remembered from the listing before would name some other row in the new one.
    m_waitingCurrent = -1;
    if (filtering() && m_askNotes) m_askNotes();
    emit tracksListed();
}

const std::vector<int>& ListFilter::listedTracks() const { return m_session.listing().merged; }

void ListFilter::notesMade() {
    ListModel* list = model();
    // The model waits for them (it has not shown the listing's rows yet).
    if (filtering() && list && list->filtered() && list->listedRows() < list->store().rowCount()) apply();
}

void ListFilter::apply() {
    ListModel* list = model();
    if (!list || !m_view) return;
    const bool on = filtering();
    if (on && m_askNotes) m_askNotes();
    // Nothing is filtered and the model already shows all rows, so the view's layout, scrolling
    // and selection are left alone.
    if (!on && !list->filtered()) return;

    // The current row, its column and its place in the view; a row the
    // filter could not tell of before stays the one to come back to.
    int current = m_waitingCurrent, column = m_waitingColumn, offset = m_waitingOffset;
    if (const QModelIndex index = m_view->currentIndex(); current < 0 && index.isValid()) {
        // Kept as a row of the store, since the filter renumbers the view's rows. offset is how
        // far the row stands below the first visible one.
        current = list->storeRow(index.row());
        column = index.column();
        offset = index.row() - m_view->firstVisibleRow();
    }
    QScrollBar* across = m_view->horizontalScrollBar();
    const int scrolledAcross = across->value();

    list->setRowsShown(on ? this : nullptr);
    // Laid out at once, so that the scroll ranges fit the new row count before positions are set;
    // the sideways position is put back in case the layout moved it.
    m_view->doItemsLayout();
    across->setValue(scrolledAcross);

    m_waitingCurrent = -1;
    if (current < 0) return;
    // The model can't tell yet: the current row comes back when it can.
    if (list->filtered() && list->listedRows() < list->store().rowCount() && list->rowCount() == 0) {
        m_waitingCurrent = current, m_waitingColumn = column, m_waitingOffset = offset;
        return;
    }
    const int rows = list->rowCount();
    if (rows == 0 || !m_view->selectionModel()) return;
    const int row = list->rowOf(current);
    if (row >= 0) {
        const QModelIndex index = list->index(row, column);
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Keeps the row as far below the top as it was: row 40 with offset 12 scrolls to 28. The
        // clamp covers a row that stood above the view (offset taken as 0) and one now too near
        // the start: row 5 with offset 12 scrolls to 0.
        m_view->verticalScrollBar()->setValue(std::max(0, row - std::clamp(offset, 0, row)));
        m_view->scrollTo(index);
        return;
    }
    // Hidden now: the next row shown (or the last) is where the keyboard
    // goes on from, selecting nothing.
    const int next = std::min(list->rowAtOrAfter(current), rows - 1);
    const QModelIndex index = list->index(next, column);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ListFilter::sayWhenEmpty() {
    ListModel* list = model();
    if (!list || !m_view) return;
    QString text;
    const int listed = list->store().rowCount();
    // Fewer rows listed than the store holds means the answer is still to come; all listed and
    // none shown means that no row passes. In other cases the text stays empty, which clears an
    // earlier message.
    if (list->filtered() && list->rowCount() == 0 && listed > 0) {
        text = list->listedRows() < listed ? QString::fromUtf16(u"絞り込み中...")
                                           : QString::fromUtf16(u"絞り込みの条件に合う行はありません (全 %1 行がすべて非表示)。"
                                                                u"Ctrl+L で条件を変えるか、一覧のメニューの「絞り込み」→「すべて表示」で元に戻します。")
                                                 .arg(listed);
    }
    m_view->setEmptyText(text);
}

// Appends the rows from first up to but not including end that pass, in rising order. False means
// the classes aren't made yet; rows is then untouched, and the range can be asked for again after
// notesMade.
bool ListFilter::appendShown(int first, int end, std::vector<int>& rows) const {
    const session::ListingNotes* notes = m_session.notes();
    if (!notes || !notes->classes) return false;
    const std::vector<smf::RowClass>& classes = *notes->classes;
    if (tracksFiltered()) {
        // A merged listing's rows by track too: each row's track looked up
        // in a table of every track number.
        const std::deque<std::uint16_t>& tracks = m_session.listing().rowTracks;
        // A place for each 16-bit number, so the lookup needs no bounds check whatever track a row
        // has.
        std::vector<char> trackShows(0x10000, 1);
        for (std::size_t t = 0; t < m_hiddenTracks.size(); ++t) trackShows[t] = !m_hiddenTracks[t];
        // A row without a recorded track or class isn't held back by that test: with 100 tracks
        // known and end at 120, rows 100 to 119 pass or fail by class alone.
        const int known = std::min<int>(static_cast<int>(tracks.size()), end);
        const auto passes = [&](int row) {
            const bool classed = static_cast<std::size_t>(row) < classes.size();
            return (!classed || m_filter.Shows(classes[static_cast<std::size_t>(row)])) &&
                   (row >= known || trackShows[tracks[static_cast<std::size_t>(row)]]);
        };
        // Appended one by one: the vector grows as the listing's pages come.
        for (int row = first; row < end; ++row)
            if (passes(row)) rows.push_back(row);
        return true;
    }
    // The walk that classed the rows made as many as the listing (the same
    // rows from the same state); any more are shown.
    const int classed = std::clamp(static_cast<int>(classes.size()), first, std::max(first, end));
    // Counted first: the model keeps 4 bytes a shown row, no more.
    std::size_t count = static_cast<std::size_t>(end - classed);
    // Shows counts as 1 or 0, so count ends as the unclassed rows plus the classed ones that pass.
    for (int row = first; row < classed; ++row) count += m_filter.Shows(classes[static_cast<std::size_t>(row)]);
    // Each row written, and kept by stepping past it where it is shown: no
    // branch a row.  One more place, for a last row written and not kept.
    const std::size_t at = rows.size();
    rows.resize(at + count + 1);
    int* out = rows.data() + at;
    for (int row = first; row < classed; ++row) {
        *out = row;
        // With rows 5, 6 and 7 and 6 hidden, 5 goes to place 0, 6 to place 1, and 7 then
        // overwrites 6. Were 7 hidden too, it would still be written to place 1, the spare one.
        out += m_filter.Shows(classes[static_cast<std::size_t>(row)]);
    }
    for (int row = classed; row < end; ++row) *out++ = row;
    // Takes off the spare place, leaving just the rows kept.
    rows.pop_back();
    return true;
}

// The same test for a single row, except that while the classes aren't made it lets the row
// through, where appendShown gives no answer.
bool ListFilter::shows(int row) const {
    if (tracksFiltered() && !trackShown(m_session.trackOfRow(row))) return false;
    const session::ListingNotes* notes = m_session.notes();
    if (!notes || !notes->classes || row < 0 || static_cast<std::size_t>(row) >= notes->classes->size()) return true;
    return m_filter.Shows((*notes->classes)[static_cast<std::size_t>(row)]);
}

// Checks and enabled states are read as the items are made and not updated later, so the menu has
// to be filled afresh each time it opens.
void ListFilter::addItemsTo(QMenu& menu) {
    QAction* all = menu.addAction(QString::fromUtf16(u"すべて表示(&A)"), this, [this] { showAll(); });
    all->setEnabled(filtering());
    menu.addSeparator();
    for (int c = 0; c < smf::kEventClasses; ++c) {
        const auto kind = static_cast<EventClass>(c);
        QAction* item = menu.addAction(classText(kind));
        item->setCheckable(true);
        item->setChecked(m_filter.Classes() & smf::RowFilter::ClassBit(kind));
        // triggered comes from the user's choice and not from setChecked, so filling the menu
        // doesn't change the filter.
        connect(item, &QAction::triggered, this, [this, kind](bool on) { setClassShown(kind, on); });
    }
    QMenu* channels = menu.addMenu(QString::fromUtf16(u"チャンネル(&L)"));
    QAction* every = channels->addAction(QString::fromUtf16(u"すべてのチャンネル(&0)"), this, [this] {
        setFilter({m_filter.Classes(), smf::RowFilter::kAllChannels});
    });
    every->setEnabled(m_filter.Channels() != smf::RowFilter::kAllChannels);
    channels->addSeparator();
    for (int channel = 1; channel <= 16; ++channel) {
        // 1 to 9 by their digit, 10 to 16 by a letter after them.
        const QString mnemonic = channel <= 9 ? QString::number(channel) : QString(QLatin1Char(static_cast<char>('A' + channel - 10)));
        // Channel 10 gets the letter A and 16 gets G.
        QAction* item = channels->addAction(QString::fromUtf16(u"チャンネル %1(&%2)").arg(channel).arg(mnemonic));
        item->setCheckable(true);
        item->setChecked(m_filter.Channels() & smf::RowFilter::ChannelBit(channel));
        connect(item, &QAction::triggered, this, [this, channel](bool on) { setChannelShown(channel, on); });
    }
    // A merged listing's tracks.
    if (!m_session.merged()) return;
    QMenu* tracks = menu.addMenu(QString::fromUtf16(u"トラック(&R)"));
    QAction* everyTrack = tracks->addAction(QString::fromUtf16(u"すべてのトラック(&0)"), this, [this] { setAllTracksShown(true); });
    everyTrack->setEnabled(tracksFiltered());
    tracks->addSeparator();
    for (const int track : m_session.listing().merged) {
        // Tracks count from 0 in the code and from 1 in the text; the handler below captures the
        // number from 0.
        QAction* item = tracks->addAction(QString::fromUtf16(u"トラック %1").arg(track + 1));
        item->setCheckable(true);
        item->setChecked(trackShown(track));
        connect(item, &QAction::triggered, this, [this, track](bool on) { setTrackShown(track, on); });
    }
}
