#pragma once
// What the main window adds to its event list, beyond the listing: the
// columns that say where and when each event is (ExtraColumns), find
// (Ctrl+F, F3, Shift+F3), go to (Ctrl+G), the current row's number and the
// row count under the list, and their items in the list's menu and the
// header's.  Made by the window once its controls are bound, and gone
// with it.

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/eventlist/ExtraColumns.h"
#include "platform/eventlist/FindBox.h"
#include "platform/eventlist/GoToBox.h"
#include "platform/eventlist/ReportView.h"
#include "platform/eventlist/RowStatus.h"

class CTarvokDlg;
class ListModel;
namespace listing {
class RowPlaces;
}
namespace smf {
struct Timing;
}

// Where a place of the go-to box is among the rows of a listing: the first
// row at or after it, or why there is none.
struct PlaceRow {
    enum Miss { Found, NoMeasures, NoBars, NoTimes, NoRowAfter };
    int row = -1;
    Miss miss = NoRowAfter;
};
// For rows rows standing where places says, in a file of that division;
// timing gives the track's timing (or null), asked for a bar or a time only.
PlaceRow RowOfPlace(const GoToPlace& place, int rows, int division, const std::function<const smf::Timing*()>& timing,
                    const listing::RowPlaces& places);

class ListTools {
public:
    explicit ListTools(CTarvokDlg& dlg);
    ~ListTools();
    ListTools(const ListTools&) = delete;
    ListTools& operator=(const ListTools&) = delete;

    // The commands, as their keys and menu items run them.
    void OpenFind();
    void FindNext(bool down);
    void OpenGoTo();
    void GoTo(const std::optional<GoToPlace>& place);
    // A listing is over: the row count shows what it listed.
    void ListingEnded();

    ExtraColumns* Columns() const { return m_columns; }
    FindBox* Find() const { return m_find; }
    GoToBox* GoToPlaceBox() const { return m_goTo; }
    RowStatus* Status() const { return m_status; }

private:
    ListModel* model() const;
    // The timing of the track listed now, made once per file (once per
    // track where each track has its own).
    const smf::Timing* timing();
    void selectRow(int row);
    void showColumnTitles();
    // Why no command can search or go now, or empty.
    QString busyReason() const;

    CTarvokDlg& m_dlg;
    QPointer<ReportView> m_view;
    QPointer<ExtraColumns> m_columns;
    QPointer<FindBox> m_find;
    QPointer<GoToBox> m_goTo;
    QPointer<RowStatus> m_status;
    bool m_searching = false;
    // Timings by track (-1: the file's, for every track), of the file m_of.
    std::weak_ptr<const unsigned char[]> m_timingsOf;
    std::map<int, std::unique_ptr<smf::Timing>> m_timings;
};
