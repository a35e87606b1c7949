#pragma once
// The Qt model over a CListCtrl's rows.  The view learns of new rows in
// batches (flush), not one notification per row, and asks only for the cells
// it draws; texts are converted for display then.
//
// A filter may hide rows (setRowsShown): the model's rows are then the
// store's rows it shows, in order, and it keeps their numbers (4 bytes a
// shown row); without one it keeps nothing, and its rows are the store's.
// Every row the view, a search or a copy asks for is a row of the model;
// storeRow() tells which row of the store it is.

#include <QAbstractTableModel>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/TextReading.h"
#include "platform/eventlist/ReportCells.h"
#include "rows/ListStore.h"

class MadeCells;
class RowsShown;

struct ListColumn {
    QString title;
    Qt::Alignment alignment;
    int width;
};

// Final: the search and the view call its cells' functions millions of
// times, by the class itself (no virtual call) where they can.
class ListModel final : public QAbstractTableModel, public ReportCells {
    Q_OBJECT
public:
    explicit ListModel(const ListStore& store, QObject* parent = nullptr);

    // The view asks these for every row it lays out; they answer without
    // the generic checks of the base classes.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell's text as the list shows it, whole: what the cell paints (up
    // to its first 2,048 bytes), its tooltip, the copy and a search of the
    // list all read a cell through this.  Its bytes are read as
    // cellReading says; a byte that is no character shows as "‹F1›".
    QString shownText(int row, int column) const;

    // How the file's own texts are read: the values of text events (names,
    // lyrics, markers, ...: smf::IsTextEventName of the row's name).  Code
    // page 932 until the user chooses otherwise; the rest of a row is the
    // program's own text, code page 932 whatever this is.
    // Under 自動, Auto with what it found for the open file (AutoLatin1, ...).
    encoding::Reading textReading() const { return m_texts; }
    // The file's texts read otherwise from now on (Auto: as autoFound says).
    // Nothing is converted here: the view is told that the value column
    // changed (one call, not one per row) and converts the cells it paints,
    // as a search or a copy converts the cells it reads.
    void setTextReading(encoding::Reading reading);
    // What 自動 reads the open file's texts as (encoding::FindFileReading:
    // Cp932, Utf8 or Latin1; Auto for no file, or no text to weigh), made
    // once a file by whoever opens it.
    encoding::Reading autoFound() const { return m_autoFound; }
    void setAutoFound(encoding::Reading found);
    // The reading of a cell's bytes.
    encoding::Reading cellReading(int row, int column) const override;
    Qt::Alignment cellAlignment(int column) const override;

    // A cell's bytes as the row holds them, for a view that draws them
    // itself (read as cellReading says); valid until the rows change (a
    // made cell's: see MadeCells.h).
    std::string_view cellBytes(int row, int column) const override {
        const int at = storeRow(row);
        return column < m_ownColumns ? m_store.cell(at, column) : madeCell(at, column);
    }

    // The same for a row of the store, shown or not (a search reads the
    // store's rows in order, and asks whether the list shows the one found).
    std::string_view storeCellBytes(int storeRow, int column) const {
        return column < m_ownColumns ? m_store.cell(storeRow, column) : madeCell(storeRow, column);
    }
    encoding::Reading storeCellReading(int storeRow, int column) const;
    QString storeShownText(int storeRow, int column) const;

    // A column of the rows' own: it goes before the made ones.
    void insertColumn(int index, const ListColumn& column);
    const std::vector<ListColumn>& columns() const { return m_columns; }

    // Columns after the rows' own, whose cells cells makes when they are
    // asked for (MadeCells.h); none at first.  at counts among the made
    // columns.
    void setMadeCells(const MadeCells* cells);
    void insertMadeColumn(int at, const ListColumn& column);
    void removeMadeColumn(int at);
    // The columns of the rows' own: the first ones.
    int ownColumnCount() const { return m_ownColumns; }
    const MadeCells* madeCells() const { return m_made; }
    // A cell the copy's saved lines start with, before the rows' own (a
    // merged listing's track number), made for a row of the store: valid
    // until the next call.  None: the four cells alone.
    using LeadCell = std::function<std::string_view(int storeRow)>;
    void setLeadCell(LeadCell lead) { m_lead = std::move(lead); }
    // The rows' own cells, as the rows hold them.
    const ListStore& store() const { return m_store; }

    // Which rows of the store the list shows: those filter says (RowsShown.h),
    // or with none every row.  The model's rows are others: it is reset
    // (the view forgets its current row and selection, which the caller
    // sets again).  Without a filter it keeps nothing of its rows.
    void setRowsShown(const RowsShown* filter);
    // The filter says otherwise now (or can tell now): its rows again.
    void refilter() { setRowsShown(m_filter); }
    bool filtered() const { return m_filter != nullptr; }
    const RowsShown* rowsShown() const { return m_filter; }
    // The rows of the store the model shows, while filtered (empty
    // otherwise).
    const std::vector<int>& shownRows() const { return m_rows; }
    // The store's row of a row of the model (0 <= row < rowCount()).
    int storeRow(int row) const { return m_filter ? m_rows[static_cast<size_t>(row)] : row; }
    // The model's first row that is a row of the store at or after row;
    // rowCount() for none.
    int rowAtOrAfter(int storeRow) const;
    // The model's row of a row of the store, or -1 where it is not shown.
    int rowOf(int storeRow) const;
    // Gives back what the numbers of the shown rows held beyond their need
    // (after a listing, whose pages came one after another).
    void compact() { m_rows.shrink_to_fit(); }
    // The rows of the store the model was told of, shown or not: what the
    // listing put into the list (as far as the view knows).
    int listedRows() const { return m_told; }

    // The store is about to be emptied, and has been.
    void beginClear();
    void endClear();
    // A row is about to be inserted before rows the view already shows.
    void beginInsertBefore(int index);
    void endInsertBefore();
    // Tells the view about rows appended since the last flush, now.
    void flush();
    // Schedules one flush for the next pass of the event loop.  Inline: a
    // listing calls this for every row it adds.
    void scheduleFlush() {
        if (!m_flushScheduled) postFlush();
    }
    void cellChanged(int row, int column);

    // The rows of the ranges [first, last], in order, as the listing's saved
    // file has them: the cells joined by two blanks, a line feed after each
    // row, each cell as shownText has it.
    QString rowsText(const std::vector<std::pair<int, int>>& ranges) const override;
    // The same rows' cells of columns (any of the list's, in the order
    // given), whole, as their cells show them, separated by tabs: a cell
    // that holds a tab or a line break, or starts with a double quote, in
    // double quotes, as spreadsheets take it.
    QString rowsCells(const std::vector<std::pair<int, int>>& ranges, const std::vector<int>& columns) const override;

    // Cells the view has asked for so far (display texts), for measurements.
    size_t dataRequests() const { return m_dataRequests; }

private:
    void postFlush();
    // A made cell of a row of the store.
    std::string_view madeCell(int storeRow, int column) const;
    // The rows of the store from m_told on that the filter shows, appended
    // to the model's; false while the filter can't tell.
    bool takeNewRows(int rows, std::vector<int>& shown) const;

    const ListStore& m_store;
    std::vector<ListColumn> m_columns;  // the rows' own, then the made ones
    int m_ownColumns = 0;
    const MadeCells* m_made = nullptr;
    LeadCell m_lead;
    // Rows of the store the view was told of (every one of them a row of
    // the model, or not, as the filter says).
    int m_told = 0;
    const RowsShown* m_filter = nullptr;
    std::vector<int> m_rows;  // while filtered: the rows of the store shown
    bool m_flushScheduled = false;
    encoding::Reading m_texts = encoding::Reading::Cp932;
    encoding::Reading m_autoFound = encoding::Reading::Auto;
    mutable size_t m_dataRequests = 0;
};
