#pragma once
// What the program adds to its event list, beyond the listing: the columns
// that say where and when each event is, what it means and how long a note
// lasts (ExtraColumns), the filter by kind and channel (ListFilter, its box
// FilterBox: Ctrl+L), find (Ctrl+F, F3, Shift+F3), go to (Ctrl+G), the
// current row's number and the row count under the list, the reading of the
// file's texts (文字コード), how notes are named (音名), and their items in
// the list's menu and the header's.  Made by the window once its controls
// are bound, over the list's view and the window's session, and gone with
// the window.
//
// The listing's notes and its rows' classes (session::Session::makeNotes)
// are asked for when the Gate column or a filter needs them, once a
// listing; when a thread of their own made them, the tools hear of it on
// the window's thread (a call posted to it) and show them.

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <optional>

#include "app/tools/Choices.h"
#include "app/tools/ExtraColumns.h"
#include "app/tools/FilterBox.h"
#include "app/tools/FindBox.h"
#include "app/tools/GoToBox.h"
#include "app/tools/ListFilter.h"
#include "app/tools/RollPane.h"
#include "app/tools/RowSearch.h"
#include "app/tools/RowStatus.h"
#include "platform/eventlist/ReportView.h"
#include "session/GoToPlace.h"

class ListModel;
namespace session {
class Session;
}

class ListTools {
public:
    // For the event list of view, whose rows the session's listing put into
    // it.  windowRuns: whether the window still runs (a long search stops
    // once it is closed).
    ListTools(session::Session& session, ReportView* view, std::function<bool()> windowRuns);
    ~ListTools();
    ListTools(const ListTools&) = delete;
    ListTools& operator=(const ListTools&) = delete;

    // The commands, as their keys and menu items run them.
    void OpenFind();
    void FindNext(bool down);
    void OpenGoTo();
    void GoTo(const std::optional<session::Place>& place);
    void OpenFilter();
    // A listing starts (the session's startListing has been called): the
    // notes it needs are asked for.
    void ListingStarted();
    // A listing is over: the row count shows what it listed, and the
    // columns of positions and numbers are as wide as their widest cell.
    void ListingEnded();

    // The track's timing has been made (Session::makeTimingsBeside): the
    // time and bar cells are painted, their columns fitted, and a go-to or
    // a find that waited for it goes on.  On the window's thread; the call
    // the session is given for it, which posts it there from any thread.
    void TimingReady();
    std::function<void()> TimingReadyCall();

    // The choices of the tools that last from one start to the next
    // (Choices.h: the columns shown and the widths the user gave them, the
    // reading of the file's texts, the boxes' places): taken when the
    // window opens, and as they are now, when it closes.
    void Restore(const Choices& choices);
    void Keep(Choices& choices) const;

    ExtraColumns* Columns() const { return m_columns; }
    ListFilter* Filter() const { return m_filter; }
    FilterBox* FilterPanel() const { return m_filterBox; }
    FindBox* Find() const { return m_find; }
    GoToBox* GoToPlaceBox() const { return m_goTo; }
    RowStatus* Status() const { return m_status; }
    // The piano roll above the list (Ctrl+R).
    RollPane* Roll() const { return m_roll; }

private:
    class NotesMailbox;

    ListModel* model() const;
    void addKeysAndMenus();
    // The listing's notes, asked for once (when the Gate column or a filter
    // needs them); notesMade when they are.
    void askNotes();
    void notesMade();
    void addNoteNamingItems(QMenu& menu);
    // What the filter's box says: the rows shown of the rows listed.
    void sayRowsShown();
    void selectRow(int row);
    void showColumnTitles();
    // Why no command can search or go now, or empty.
    QString busyReason() const;
    // The width the user gave a column, where the user gave one.
    void applyUserWidths();
    void watchUserSizing();
    // Meas and dTime as wide as their widest cell, where the user gave
    // them no width.
    void fitPositionColumns();
    // The search from the current row, a frame at a time, as the box says.
    // rowsChanged: it stopped because the rows changed.
    SearchOutcome searchPaced(const RowSearch& search, bool down, bool& rowsChanged);
    // Goes to place; what the box says then.
    QString goTo(const std::optional<session::Place>& place);

    session::Session& m_session;
    std::function<bool()> m_windowRuns;
    QPointer<ReportView> m_view;
    QPointer<ExtraColumns> m_columns;
    QPointer<ListFilter> m_filter;
    QPointer<FilterBox> m_filterBox;
    std::shared_ptr<NotesMailbox> m_notesMailbox;
    QPointer<FindBox> m_find;
    QPointer<GoToBox> m_goTo;
    QPointer<RowStatus> m_status;
    QPointer<RollPane> m_roll;
    bool m_searching = false;
    // A go-to of a bar or a time, or a search of their columns, asked for
    // while the track's timing was being made: done once it is.
    std::optional<session::Place> m_pendingGoTo;
    std::optional<bool> m_pendingFind;  // down
    // The widths the user gave columns, by key (ColumnKey), and the places
    // of the boxes kept from the last start until they are shown.
    std::map<std::string, int> m_userWidths;
    std::optional<QPoint> m_findPlace, m_goToPlace, m_filterPlace;
    // Whether the user sizes a column now: a mouse button is down on the
    // header, or it was double-clicked.
    bool m_userSizing = false;
};
