#pragma once
// The view of a report list: rows of one height under a header of columns,
// the last of which takes the width the others leave (and gives it back as
// the list narrows).  Rows are selected whole, several at a time (click,
// Shift, Ctrl, Ctrl+A); Ctrl+C and the context menu's "コピー" put the
// selected rows on the clipboard.
//
// Qt's table view keeps a section of its row header for every row and
// redoes them whenever rows are added, which makes a list of a million rows
// costly to fill.  This view keeps nothing per row: the row at a point, the
// rows to paint and the scroll range all follow from the row height, and it
// asks the model only for the cells it paints.

#include <QAbstractItemView>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "platform/eventlist/CellGlyphs.h"

class QHeaderView;
class QMenu;
class QStyleOptionViewItem;
class ReportCells;

class ReportView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    QHeaderView* horizontalHeader() const { return m_header; }
    // Whether the view lays its scroll bars out itself, Qt's own layout of
    // them taken over (see takeOverScrollBarLayout).
    bool laysOutScrollBars() const { return m_laysOutScrollBars; }
    int rowHeight() const { return m_rowHeight; }
    // The first row shown at the top.
    int firstVisibleRow() const;

    void setModel(QAbstractItemModel* model) override;
    // A new set of rows starts at the top left.
    void reset() override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // The selected rows, as ranges [first, last] in row order, overlaps merged.
    std::vector<std::pair<int, int>> selectedRowRanges() const;
    // What the copy puts on the clipboard of each selected row: the cells of
    // the columns shown, in the view's order, separated by tabs (Ctrl+C,
    // "コピー"), or the line the saved file has for it (Ctrl+Shift+C,
    // "保存の形でコピー").
    enum class CopyAs { ShownCells, SavedLines };
    // Puts the selected rows on the clipboard (ReportCells::rowsCells or
    // rowsText, or the cells' display texts).
    void copySelection(CopyAs as = CopyAs::ShownCells);
    // The columns shown, in the view's order (the header's visual order,
    // hidden sections left out).
    std::vector<int> shownColumns() const;
    // A part of the list's context menu after "コピー": fill(menu) adds its
    // items (with their triggered handlers) each time the menu opens,
    // after a separator.  Parts come in the order they were added.
    void addMenuPart(std::function<void(QMenu&)> fill);
    // Fits a column to the widest of its cells in view and its title.
    void fitColumnToContents(int column);
    // Scrolls the columns sideways, as little as it takes, so that column
    // is in view (its left part, when it is wider than the list).
    void scrollToColumn(int column);
    // Unselected cells are drawn as glyph runs where they can be (see
    // CellGlyphs.h), unless this is turned off; every other cell, and every
    // cell when it is off, is drawn by the item delegate.
    void setGlyphRuns(bool on);
    // What the view says where it has no rows (a filter that leaves none),
    // or empty for nothing.
    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowCount() const;
    int visibleRows() const;  // rows that fit the viewport whole, at least 1
    int rowAt(int y) const;   // -1 below the last row
    void updateRowHeight();

    // Scroll ranges and the header's place follow the rows, the columns and
    // the viewport's size; laying them out again is a handful of calls.
    void relayout();
    void disconnectModel(QAbstractItemModel* old);
    bool takeOverScrollBarLayout();

    // The model's cells as bytes, where it gives them.
    const ReportCells* cells() const;
    // How a paint draws cells as glyph runs: none (cells null), or those of
    // the model's cells, aligned by column.
    struct GlyphRuns {
        const ReportCells* cells = nullptr;
        std::vector<Qt::Alignment> alignments;
        int margin = 0;
    };
    // For a paint of columns from row on; sets the painter's pen for them.
    GlyphRuns glyphRuns(int row, int columns, const QStyleOptionViewItem& base, QPainter& painter);
    // Draws an unselected cell as a glyph run; false (nothing drawn) for a
    // cell left to the delegate.
    bool drawAsGlyphRun(QPainter& painter, const GlyphRuns& runs, const QRect& rect, int row, int column);

    QHeaderView* m_header;
    std::vector<std::function<void(QMenu&)>> m_menuParts;
    QString m_emptyText;
    CellGlyphs m_glyphs;
    bool m_glyphRuns = true;
    bool m_glyphsStale = true;  // the font changed since m_glyphs read it
    int m_rowHeight = 16;
    bool m_inGeometryUpdate = false;
    bool m_laysOutScrollBars = false;
};
