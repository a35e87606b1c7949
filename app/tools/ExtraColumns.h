#pragma once
// The columns the user shows beside the listing's four: where and when each
// event is, "No." (the row's number in the listing, from 1), "Tick" (ticks
// from the track's start), "時間" (the time, h:mm:ss.mmm, under the tempo
// map), "小節:拍" (bar:beat:tick under the time signatures) and "Offset"
// (the event's first byte in the file, in hex); what it means, "内容" (as a
// musician reads it: a note's channel, name and velocity, a controller's
// name and value, a tempo in BPM, a text event's whole text; smf/
// MeaningText.h); and "Gate", how long a note lasts in ticks, its time under
// the tempo map in the cell's tooltip.  Off at first; shown in this order
// after the four, which stay as they are.
//
// Their cells are never kept: they are made when the list paints them or a
// search reads them, from where the row stands and the track's timing, as
// the session has them (session::Listing's places, session::Session::
// timing), and from the listing's notes (session::Session::notes), as
// MadeCells.  The Gate column shows "…" on a note's row until the notes are
// made (on a thread of their own for a long track), and is painted again
// when they are (notesMade).

#include <QObject>
#include <QPointer>
#include <QKeySequence>
#include <QString>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/eventlist/MadeCells.h"
#include "smf/MeaningNames.h"
#include "smf/MeaningText.h"
#include "smf/PlaceCells.h"

class CellMatch;
class ListModel;
class QAction;
class QMenu;
class ReportView;
class RowsShown;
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
    // Track ("Trk", the row's track number from 1) is shown by the program
    // itself, first in the view, for a merged listing only: not one of the
    // kinds the user shows (kKinds), nor kept for the next start.
    enum Kind { Number, Ticks, Time, Bar, Offset, Meaning, Gate, Track };
    static constexpr int kKinds = 7;
    // The kinds that tell where and when an event is: Number to Offset.
    static constexpr int kPlaceKinds = 5;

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
    // Those the user shows: Track left out.
    std::vector<Kind> userShown() const;
    // The Trk column shown (first in the view) or not.
    void setTrackShown(bool shown);

    // The column items, checked as shown, with their keys, for a menu.
    void addItemsTo(QMenu& menu);
    // The key of each kind's item.
    static QKeySequence keyOf(Kind kind);

    // The octave the 内容 column names key 60 in (smf::kMiddleCOctave4, C4,
    // at first; or smf::kMiddleCOctave3).
    int middleCOctave() const { return m_middleC; }
    void setMiddleCOctave(int octave);
    // The listing's notes are made: the Gate column shows them.
    void notesMade();

    // The columns shown as wide as their widest cell, as the rows are now
    // (a listing ended, the timing came): widened, never narrowed.
    void fitToRows();

    // The text of a kind's cell for a row of the listing (whatever rows a
    // filter hides): what the column shows; ASCII but for 内容 and Gate,
    // which are UTF-8 (madeReading).
    std::string_view cellOf(int row, Kind kind) const;
    std::string_view madeCell(int row, int column) const override;
    encoding::Reading madeReading(int column) const override;
    QString madeTip(int row, int column) const override;

    // For a search, by column counted from the first made one: the bytes
    // its cells are made of, when they are ASCII only (none for a column
    // that may show any character: 内容, and Gate until the notes are made),
    // and the length in bytes of its longest cell (a text that can't be
    // made of them, or is longer, is in none of them), and the first row of
    // the listing from first to last (down, or up when last < first) whose
    // cell holds what match looks for and that shown shows (every row
    // without it), or -1, made and read in one pass.
    std::optional<std::bitset<128>> alphabet(int column) const;
    std::size_t longest(int column) const;
    int findInColumn(int column, int first, int last, const CellMatch& match, const RowsShown* shown = nullptr) const;

signals:
    void shownChanged();
    void middleCOctaveChanged();

private:
    // A kind's cell for a row that stands at place, into cell (text for
    // 内容), under the track's timing.
    std::string_view write(smf::PlaceCell& cell, std::string& text, int row, const listing::RowPlace& place, Kind kind,
                           const smf::Timing* timing) const;
    smf::MeaningTextOptions meaningOptions() const;
    int findMeaningDown(int first, int last, const CellMatch& match, const RowsShown* shown) const;
    void reselectRowsWhole();
    // What a column needs: its title, a wide cell, and its widest cell of
    // the rows there are (widestOf: a text as wide, its digits zeros).
    int widthOf(Kind kind) const;
    // The made cells of a kind change: painted again.
    void repaint(Kind kind);
    QString widestOf(Kind kind) const;

    QPointer<ReportView> m_view;
    QPointer<ListModel> m_model;
    const session::Session& m_session;
    std::vector<Kind> m_shown;
    int m_middleC = smf::kMiddleCOctave4;
    // Where rows in order are found fastest in the maps.
    mutable std::size_t m_timeHint = 0;
    mutable std::size_t m_barHint = 0;
    // The cells made last (MadeCells::kValidFor of them), and the 内容
    // texts among them.
    mutable std::array<smf::PlaceCell, kValidFor> m_cells{};
    mutable std::array<std::string, kValidFor> m_texts{};
    mutable int m_nextCell = 0;
};
