#pragma once
// The columns that say where and when each event is, which the user shows
// beside the listing's four: "No." (the row's number from 1), "Tick" (ticks
// from the track's start), "時間" (the time, h:mm:ss.mmm, under the tempo
// map), "小節:拍" (bar:beat:tick under the time signatures) and "Offset"
// (the event's first byte in the file, in hex).  Off at first; shown in
// this order after the four, which stay as they are.
//
// Their cells are never kept: they are made when the list paints them, a
// search reads them or a row is gone to, from where the row stands
// (listing::RowPlaces) and the track's timing (smf::Timing), as MadeCells.

#include <QObject>
#include <QPointer>
#include <QKeySequence>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/eventlist/MadeCells.h"
#include "smf/PlaceCells.h"

class ListModel;
class QAction;
class QMenu;
class ReportView;
namespace listing {
class RowPlaces;
struct RowPlace;
}
namespace smf {
struct Timing;
}

class ExtraColumns : public QObject, public MadeCells {
    Q_OBJECT
public:
    enum Kind { Number, Ticks, Time, Bar, Offset };
    static constexpr int kKinds = 5;

    // The timing of the track listed now, made the first time it is asked
    // for; null for none.
    using TimingSource = std::function<const smf::Timing*()>;

    // For the list of view, whose model is a ListModel; the rows stand
    // where places says.
    ExtraColumns(ReportView* view, const listing::RowPlaces& places, TimingSource timing);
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

    // The text of a kind's cell for a row (ASCII): what the column shows.
    std::string_view cellOf(int row, Kind kind) const;
    std::string_view madeCell(int row, int column) const override;
    std::bitset<128> alphabet(int column) const override;
    std::size_t longest(int column) const override;
    int findInColumn(int column, int first, int last, const CellMatch& match) const override;

signals:
    void shownChanged();

private:
    // A kind's cell for a row that stands at place, into cell.
    std::string_view write(smf::PlaceCell& cell, int row, const listing::RowPlace& place, Kind kind) const;
    void reselectRowsWhole();
    const smf::Timing* timing() const;
    int widthOf(Kind kind) const;

    QPointer<ReportView> m_view;
    QPointer<ListModel> m_model;
    const listing::RowPlaces& m_places;
    TimingSource m_timingSource;
    std::vector<Kind> m_shown;
    // The timing of the rows listed now, asked for once.
    mutable const smf::Timing* m_timing = nullptr;
    mutable bool m_timingAsked = false;
    // Where rows in order are found fastest in the maps.
    mutable std::size_t m_timeHint = 0;
    mutable std::size_t m_barHint = 0;
    // The cells made last (MadeCells::kValidFor of them).
    mutable std::array<smf::PlaceCell, kValidFor> m_cells{};
    mutable int m_nextCell = 0;
};
