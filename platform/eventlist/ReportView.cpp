#include "platform/eventlist/ReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "platform/eventlist/ContextMenuKey.h"
#include "platform/eventlist/ReportCells.h"
#include "platform/tuning/FusionStyle.h"
#include "platform/tuning/MessagePump.h"
#include "platform/tuning/QuietChange.h"
#include "rows/SavedLine.h"

namespace {

// The header of the columns.  Emptying the list resets the model, and a
// header resets and repaints itself on every reset; the columns are the
// same before and after, so this one does only when their number changed
// (one paint less per listing).
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void reset() override {
        if (model() && count() == model()->columnCount(rootIndex())) return;
        QHeaderView::reset();
    }
};

}  // namespace

ReportView::ReportView(QWidget* parent) : QAbstractItemView(parent), m_header(new ColumnHeader(this)) {
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    m_header->setSectionsMovable(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_header, &QHeaderView::sectionResized, this, &ReportView::relayout);
    connect(m_header, &QHeaderView::sectionCountChanged, this, &ReportView::relayout);
    connect(m_header, &QHeaderView::geometriesChanged, this, &ReportView::updateGeometries);
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &ReportView::fitColumnToContents);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    // The vertical scroll bar counts rows, the horizontal one pixels.
    setVerticalScrollMode(ScrollPerItem);
    m_laysOutScrollBars = takeOverScrollBarLayout();
    // A Fusion scroll bar paints every pixel of its own (its groove is an
    // opaque gradient across it).  Said so, a change of a bar repaints the bar
    // alone, and not the window, the frame and the bar's holder behind it
    // first: three paints less for each step of a long listing's bar, one of
    // them a fill as tall as the bar.
    if (DrawnByFusion(*this))
        for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) bar->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollMode(ScrollPerPixel);
    updateRowHeight();
}

// Qt lays the scroll bars out again, later, on every change of their ranges,
// and every such layout raises both bars, which makes Qt paint them and the
// window behind them anew even when nothing moved: paints for an unchanged
// picture as a long listing's rows come (bench/NOTES.md).  updateGeometries
// lays them out itself, only when a bar is to be shown or hidden.  This
// depends on how Qt 6 asks for that layout: QAbstractScrollArea connects
// each bar's rangeChanged to its private slot _q_showOrHideScrollBars(),
// which has no other interface.  A Qt without that slot or that connection
// keeps its own layout (the same picture, the paints back) and this returns
// false, which a test checks.
bool ReportView::takeOverScrollBarLayout() {
    if (metaObject()->indexOfSlot("_q_showOrHideScrollBars()") < 0) return false;
    bool taken = true;
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        taken = disconnect(bar, SIGNAL(rangeChanged(int,int)), this, SLOT(_q_showOrHideScrollBars())) && taken;
    return taken;
}

ReportView::~ReportView() {
    // Closing the widget, later in its destruction, resizes the header; this
    // view is gone by then.
    disconnect(m_header, nullptr, this, nullptr);
    if (QAbstractItemModel* old = model()) disconnectModel(old);
}

void ReportView::disconnectModel(QAbstractItemModel* old) {
    disconnect(old, &QAbstractItemModel::rowsRemoved, this, &ReportView::relayout);
    disconnect(old, &QAbstractItemModel::layoutChanged, this, &ReportView::relayout);
}

void ReportView::setModel(QAbstractItemModel* model) {
    if (model == this->model()) return;
    if (QAbstractItemModel* old = this->model()) disconnectModel(old);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    if (model) {
        // Inserted rows come to rowsInserted; removed ones only move what is shown.
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ReportView::relayout);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ReportView::relayout);
    }
    relayout();
}

void ReportView::reset() {
    QAbstractItemView::reset();
    // A new listing (or file) starts at the top left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // What a reset changes is painted with the rest of the pass; Qt would
    // lay the view out and paint it once more at the next turn of the loop.
    viewport()->update();
}

void ReportView::doItemsLayout() {
    // Qt's layout of the items (after a reset, a change of the style) is, as
    // QAbstractItemView documents it, updateGeometries() and a paint of the
    // whole list.  Everything that changes what this view shows asks for its
    // paint itself (reset, relayout, rowsInserted, scrolling): that paint
    // only repeated it, once more after every listing (the tests count the
    // list's paints).
    updateGeometries();
}

int ReportView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int ReportView::firstVisibleRow() const { return verticalScrollBar()->value(); }

int ReportView::visibleRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

int ReportView::rowAt(int y) const {
    if (y < 0) return -1;
    const long long row = static_cast<long long>(firstVisibleRow()) + y / m_rowHeight;
    return row < rowCount() ? static_cast<int>(row) : -1;
}

void ReportView::updateRowHeight() { m_rowHeight = std::max(1, fontMetrics().height() + 2); }

void ReportView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_glyphsStale = true;
        updateRowHeight();
        relayout();
    }
    QAbstractItemView::changeEvent(event);
}

QRect ReportView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex()) return {};
    const long long y = static_cast<long long>(index.row() - firstVisibleRow()) * m_rowHeight;
    // Far out of view (more rows away than a pixel count holds): no place.
    // Selecting from the keyboard spans the rectangle between two rows'
    // places, so every row of a list of int rows must have one.
    if (y < -(1LL << 30) || y > (1LL << 30)) return {};
    const int column = index.column();
    return {m_header->sectionViewportPosition(column), static_cast<int>(y), m_header->sectionSize(column), m_rowHeight};
}

void ReportView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int first = firstVisibleRow();
    const int shown = visibleRows();
    int top = first;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    }
    // Rows are selected whole, so the columns in view stay as they are: a
    // click on a wide cell must not move the narrow ones out of sight.
    verticalScrollBar()->setValue(top);
}

QModelIndex ReportView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = m_header->logicalIndexAt(point.x());
    if (row < 0 || column < 0) return {};
    return model()->index(row, column, rootIndex());
}

QModelIndex ReportView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0 || m_header->count() == 0) return {};
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : m_header->logicalIndex(0);
    if (!current.isValid()) return model()->index(0, column, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= visibleRows();
        break;
    case MovePageDown:
        row += visibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
        // Rows are selected whole: left and right move the columns in view.
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return current;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

int ReportView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ReportView::verticalOffset() const { return firstVisibleRow() * m_rowHeight; }

bool ReportView::isIndexHidden(const QModelIndex&) const { return false; }

void ReportView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    const int rows = rowCount();
    const int columns = m_header->count();
    if (!selectionModel()) return;
    const QRect r = rect.normalized();
    const auto rowOf = [&](int y) {
        // Rows above the viewport for points above it.
        const long long offset = y >= 0 ? y / m_rowHeight : -((-static_cast<long long>(y) + m_rowHeight - 1) / m_rowHeight);
        return static_cast<long long>(firstVisibleRow()) + offset;
    };
    const long long top = std::max(0LL, rowOf(r.top()));
    const long long bottom = std::min(static_cast<long long>(rows) - 1, rowOf(r.bottom()));
    if (rows == 0 || columns == 0 || top > bottom) {
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    const QModelIndex from = model()->index(static_cast<int>(top), 0, rootIndex());
    const QModelIndex to = model()->index(static_cast<int>(bottom), columns - 1, rootIndex());
    selectionModel()->select(QItemSelection(from, to), flags);
}

QRegion ReportView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = firstVisibleRow();
    const int last = first + visibleRows();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom) continue;
        region += QRect(0, (top - first) * m_rowHeight, viewport()->width(), (bottom - top + 1) * m_rowHeight);
    }
    return region;
}

void ReportView::updateGeometries() {
    if (m_inGeometryUpdate) return;
    m_inGeometryUpdate = true;
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    const QMargins margins(0, headerHeight, 0, 0);
    // Setting the margins lays out the viewport and the scroll bars (see the
    // constructor); only when they change, or when a bar is to come or go.
    if (viewportMargins() != margins) setViewportMargins(margins);
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const auto fit = [&] {
        const QRect area = viewport()->geometry();
        m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

        const int shown = visibleRows();
        // Emptying and refilling the list within one pass leaves the bar as it
        // was: painted at the next pass only if it changed (QuietChange.h).
        platform::ChangeQuietly(vertical, [&] {
            vertical->setSingleStep(1);
            vertical->setPageStep(shown);
            vertical->setRange(0, std::max(0, rowCount() - shown));
        }, [](const QWidget* w) -> platform::ShownState {
            const auto* bar = static_cast<const QScrollBar*>(w);
            return {bar->minimum(), bar->maximum(), bar->value(), bar->pageStep(), bar->isSliderDown()};
        });

        horizontal->setSingleStep(std::max(1, m_rowHeight));
        horizontal->setPageStep(std::max(1, area.width()));
        horizontal->setRange(0, std::max(0, m_header->length() - area.width()));
        m_header->setOffset(horizontal->value());
    };
    fit();
    // A bar shown as needed comes when its range stops being empty and goes
    // when it becomes empty; the viewport's size changes with it.
    const auto shownAsIs = [this](QScrollBar* bar, Qt::ScrollBarPolicy policy) {
        const bool wanted = policy == Qt::ScrollBarAlwaysOn ||
                            (policy == Qt::ScrollBarAsNeeded && bar->minimum() < bar->maximum());
        return wanted == bar->isVisibleTo(this);
    };
    for (int i = 0; i < 2; ++i) {
        if (shownAsIs(vertical, verticalScrollBarPolicy()) && shownAsIs(horizontal, horizontalScrollBarPolicy())) break;
        setViewportMargins(margins);
        fit();
    }

    QAbstractItemView::updateGeometries();
    m_inGeometryUpdate = false;
}

void ReportView::relayout() {
    updateGeometries();
    viewport()->update();
}

void ReportView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex()) return;
    updateGeometries();
    // Rows added below the last one shown need no paint.
    if (start < firstVisibleRow() + visibleRows() + 1) viewport()->update();
}

void ReportView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // Qt finds what to repaint by uniting the places of every cell of the
    // range, one row after another: a change of a column of a million rows
    // (the reading of the file's texts) cost 48 ms so.  Only the rows in view
    // can show a change; the view has no editors whose data it would update.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == rootIndex()) {
        const int first = std::max(topLeft.row(), firstVisibleRow());
        const int last = std::min(bottomRight.row(), firstVisibleRow() + visibleRows());
        if (first > last) return;
        if (first != topLeft.row() || last != bottomRight.row()) {
            QAbstractItemView::dataChanged(model()->index(first, topLeft.column(), rootIndex()),
                                           model()->index(last, bottomRight.column(), rootIndex()), roles);
            return;
        }
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void ReportView::scrollContentsBy(int dx, int dy) {
    if (dx != 0) m_header->setOffset(horizontalScrollBar()->value());
    viewport()->scroll(dx, dy * m_rowHeight);
}

void ReportView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    const int columns = m_header->count();
    if (rows == 0 && !m_emptyText.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         m_emptyText);
        return;
    }
    if (rows == 0 || columns == 0) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = firstVisibleRow();
    const int top = std::max(0, first + std::max(0, area.top()) / m_rowHeight);
    const int bottom = static_cast<int>(std::min<long long>(rows - 1, static_cast<long long>(first) + area.bottom() / m_rowHeight));
    int firstVisual = m_header->visualIndexAt(area.left());
    int lastVisual = m_header->visualIndexAt(area.right());
    if (firstVisual < 0) firstVisual = 0;
    if (lastVisual < 0) lastVisual = columns - 1;

    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const GlyphRuns runs = glyphRuns(top, columns, base, painter);
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = top; row <= bottom; ++row) {
        const int y = (row - first) * m_rowHeight;
        for (int visual = firstVisual; visual <= lastVisual; ++visual) {
            const int column = m_header->logicalIndex(visual);
            if (column < 0 || m_header->isSectionHidden(column)) continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            const QRect rect(m_header->sectionViewportPosition(column), y, m_header->sectionSize(column), m_rowHeight);
            const bool selected = selection && selection->isSelected(index);
            const bool focused = index == current && hasFocus();
            // An unselected cell drawn as a glyph run draws no background of
            // its own, and an empty one nothing at all.
            if (!selected && !focused && runs.cells && drawAsGlyphRun(painter, runs, rect, row, column)) continue;
            QStyleOptionViewItem option = base;
            option.rect = rect;
            if (selected) option.state |= QStyle::State_Selected;
            if (focused) option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

const ReportCells* ReportView::cells() const { return dynamic_cast<const ReportCells*>(model()); }

ReportView::GlyphRuns ReportView::glyphRuns(int row, int columns, const QStyleOptionViewItem& base, QPainter& painter) {
    // Only where drawing them is checked against the delegate's (left to
    // right, elided on the right, one device pixel a pixel), over a model
    // that gives its cells' bytes, and in columns that Qt's own delegate
    // draws, whose drawing they repeat.
    GlyphRuns runs;
    const ReportCells* cells = this->cells();
    if (!m_glyphRuns || !cells || layoutDirection() != Qt::LeftToRight || textElideMode() != Qt::ElideRight ||
        devicePixelRatioF() != 1.0)
        return runs;
    if (m_glyphsStale) {
        m_glyphs.prepare(font());
        m_glyphsStale = false;
    }
    if (!m_glyphs.ready()) return runs;
    for (int column = 0; column < columns; ++column) {
        const QAbstractItemDelegate* d = itemDelegateForIndex(model()->index(row, column, rootIndex()));
        if (!d || d->metaObject() != &QStyledItemDelegate::staticMetaObject) return runs;
        runs.alignments.push_back(cells->cellAlignment(column));
    }
    runs.cells = cells;
    runs.margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The pen of an unselected cell, as the style sets it.
    QPalette::ColorGroup group = (base.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(base.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter.setPen(base.palette.color(group, QPalette::Text));
    return runs;
}

bool ReportView::drawAsGlyphRun(QPainter& painter, const GlyphRuns& runs, const QRect& rect, int row, int column) {
    const std::string_view bytes = runs.cells->cellBytes(row, column);
    return bytes.empty() || m_glyphs.draw(painter, rect, runs.alignments[static_cast<size_t>(column)], bytes,
                                          runs.cells->cellReading(row, column), runs.margin);
}

void ReportView::setEmptyText(const QString& text) {
    if (text == m_emptyText) return;
    m_emptyText = text;
    if (rowCount() == 0) viewport()->update();
}

void ReportView::setGlyphRuns(bool on) {
    if (on == m_glyphRuns) return;
    m_glyphRuns = on;
    viewport()->update();
}

std::vector<std::pair<int, int>> ReportView::selectedRowRanges() const {
    std::vector<std::pair<int, int>> ranges;
    if (!selectionModel()) return ranges;
    const int rows = rowCount();
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.isValid() || range.parent() != rootIndex()) continue;
        const int top = std::max(range.top(), 0);
        const int bottom = std::min(range.bottom(), rows - 1);
        if (top <= bottom) ranges.emplace_back(top, bottom);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

std::vector<int> ReportView::shownColumns() const {
    std::vector<int> columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 0 && !m_header->isSectionHidden(logical)) columns.push_back(logical);
    }
    return columns;
}

void ReportView::copySelection(CopyAs as) {
    const std::vector<std::pair<int, int>> ranges = selectedRowRanges();
    if (ranges.empty() || !model()) return;
    QString text;
    if (const ReportCells* rows = cells()) {
        text = as == CopyAs::SavedLines ? rows->rowsText(ranges) : rows->rowsCells(ranges, shownColumns());
    } else {
        const QLatin1StringView joint = as == CopyAs::SavedLines
                                            ? QLatin1StringView(rows::kCellJoint.data(), rows::kCellJoint.size())
                                            : QLatin1StringView("\t");
        const std::vector<int> columns = shownColumns();
        for (const auto& [first, last] : ranges) {
            for (int row = first; row <= last; ++row) {
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (c > 0) text += joint;
                    text += model()->index(row, columns[c], rootIndex()).data().toString();
                }
                text += QLatin1Char('\n');
            }
        }
    }
    QApplication::clipboard()->setText(text);
}

void ReportView::fitColumnToContents(int column) {
    if (column < 0 || column >= m_header->count() || !model()) return;
    int width = m_header->sectionSizeHint(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int first = firstVisibleRow();
    // The rows in view, the last one shown in part included.
    const int last = std::min(rowCount() - 1, first + viewport()->height() / m_rowHeight);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    m_header->resizeSection(column, width);
}

void ReportView::scrollToColumn(int column) {
    if (column < 0 || column >= m_header->count()) return;
    // The header and the scroll range as the columns are now.
    updateGeometries();
    const int left = m_header->sectionPosition(column);
    const int right = left + m_header->sectionSize(column);
    QScrollBar* bar = horizontalScrollBar();
    const int shown = viewport()->width();
    if (right > bar->value() + shown) bar->setValue(right - shown);
    if (left < bar->value()) bar->setValue(left);
}

bool ReportView::event(QEvent* event) {
    // The context-menu keys open this list's own menu, not the window's.
    if (event->type() == QEvent::ShortcutOverride && IsContextMenuKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractItemView::event(event);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection(CopyAs::ShownCells);
        event->accept();
        return;
    }
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C)) {
        copySelection(CopyAs::SavedLines);
        event->accept();
        return;
    }
    if (IsContextMenuKey(*event)) {
        // Below the current row if it is in view, else at the top left.
        QRect place = visualRect(currentIndex());
        if (!place.isValid() || !viewport()->rect().intersects(place)) place = QRect(0, 0, 1, 1);
        const QPoint pos(std::max(0, place.left()) + 8, std::clamp(place.bottom(), 0, viewport()->height() - 1));
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, pos, viewport()->mapToGlobal(pos));
        QApplication::sendEvent(viewport(), &menuEvent);
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
    // Not while a handler lets events through: the menu's own loop would
    // hold that handler up.
    if (InMessagePump()) {
        event->ignore();
        return;
    }
    event->accept();
    QMenu menu(this);
    const bool selected = !selectedRowRanges().empty();
    QAction* copy = menu.addAction(QString::fromUtf16(u"コピー"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selected);
    QAction* copyLines = menu.addAction(QString::fromUtf16(u"保存の形でコピー"));
    copyLines->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C));
    copyLines->setEnabled(selected);
    for (const auto& fill : m_menuParts) {
        menu.addSeparator();
        fill(menu);
    }
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) copySelection(CopyAs::ShownCells);
    if (chosen == copyLines) copySelection(CopyAs::SavedLines);
}

void ReportView::addMenuPart(std::function<void(QMenu&)> fill) { m_menuParts.push_back(std::move(fill)); }

bool ReportView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractItemView::viewportEvent(event);
    // A tooltip for a cell whose text is cut off, by its column's width or
    // by the edge of the view.
    // A cell that tells more than its text has that tooltip wherever it is.
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect shown = visualRect(index) & viewport()->rect();
    if (index.isValid() && shown.isValid()) {
        if (const QString more = index.data(kCellTipRole).toString(); !more.isEmpty()) {
            QToolTip::showText(help->globalPos(), more, viewport(), shown);
            return true;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        if (fontMetrics().horizontalAdvance(text) + 2 * margin > shown.width()) {
            QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(), viewport(), shown);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
