#pragma once
// The columns that say where and when each event is, which the user shows
// beside the listing's four: "No." (the row's number from 1), "Tick" (ticks
// from the track's start), "時間" (the time, h:mm:ss.mmm, under the tempo
// map), "小節:拍" (bar:beat:tick under the time signatures) and "Offset"
// (the event's first byte in the file, in hex).  Off at first; shown in
// this order after the four, which stay as they are.
//
// Their cells are never kept: they are made when the list paints them or a
// search reads them, from where the row stands and the track's timing, as
// the session has them (session::Listing's places, session::Session::
// timing), as MadeCells.

#include <QObject>
#include <QPointer>
#include <QKeySequence>
#include <QString>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/eventlist/MadeCells.h"
#include "smf/PlaceCells.h"

class CellMatch;
class ListModel;
class QAction;
class QMenu;
class ReportView;
namespace listing {
struct RowPlace;
}
namespace session {
class Session;
}
namespace smf {
struct Timing;
}

class ExtraColumns : public QObject, public MadeCells {
    Q_OBJECT
public:
    enum Kind { Number, Ticks, Time, Bar, Offset };
    static constexpr int kKinds = 5;

    // For the list of view, whose model is a ListModel, of the rows the
    // session's listing put into it.
    ExtraColumns(ReportView* view, const session::Session& session);
    ~ExtraColumns() override;

    static QString title(Kind kind);
    bool isShown(Kind kind) const;
    void setShown(Kind kind, bool shown);
    void toggle(Kind kind) { setShown(kind, !isShown(kind)); }
    // The list's column of a kind shown, or -1.
    int columnOf(Kind kind) const;
    // The kinds shown, in their columns' order.
    const std::vector<Kind>& shown() const { return m_shown; }

    // The column items, checked as shown, with their keys, for a menu.
    void addItemsTo(QMenu& menu);
    // The key of each kind's item.
    static QKeySequence keyOf(Kind kind);

    // The columns shown as wide as their widest cell, as the rows are now
    // (a listing ended, the timing came): widened, never narrowed.
    void fitToRows();

    // The text of a kind's cell for a row (ASCII): what the column shows.
    std::string_view cellOf(int row, Kind kind) const;
    std::string_view madeCell(int row, int column) const override;

    // For a search, by column counted from the first made one: the bytes
    // its cells are made of (ASCII) and the length of its longest cell (a
    // text that can't be made of them, or is longer, is in none of them),
    // and the first row from first to last (down, or up when last < first)
    // whose cell holds what match looks for, or -1, made and read in one
    // pass.
    std::bitset<128> alphabet(int column) const;
    std::size_t longest(int column) const;
    int findInColumn(int column, int first, int last, const CellMatch& match) const;

signals:
    void shownChanged();

private:
    // A kind's cell for a row that stands at place, into cell, under the
    // track's timing.
    std::string_view write(smf::PlaceCell& cell, int row, const listing::RowPlace& place, Kind kind,
                           const smf::Timing* timing) const;
    void reselectRowsWhole();
    // What a column needs: its title, a wide cell, and its widest cell of
    // the rows there are (widestOf: a text as wide, its digits zeros).
    int widthOf(Kind kind) const;
    QString widestOf(Kind kind) const;

    QPointer<ReportView> m_view;
    QPointer<ListModel> m_model;
    const session::Session& m_session;
    std::vector<Kind> m_shown;
    // Where rows in order are found fastest in the maps.
    mutable std::size_t m_timeHint = 0;
    mutable std::size_t m_barHint = 0;
    // The cells made last (MadeCells::kValidFor of them).
    mutable std::array<smf::PlaceCell, kValidFor> m_cells{};
    mutable int m_nextCell = 0;
};
