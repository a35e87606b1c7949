/*
 * Presents a ListStore as a Qt table while the store may already hold rows the view has not been
 * told of. m_shown is the row count the view knows: data answers nothing beyond it, and flush
 * announces the extra rows as one insertion. A clear or an insertion before a row needs the store
 * changed between its begin and end calls.
 */
#include "platform/ListModel.h"

#include <QMetaObject>

#include "platform/Cp932.h"

ListModel::ListModel(const ListStore& store, QObject* parent) : QAbstractTableModel(parent), m_store(store) {
    m_shown = store.rowCount();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown || index.column() >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Cp932ToUnicode(m_store.cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[static_cast<size_t>(index.column())].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& c = m_columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return c.title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
    return {};
}

void ListModel::insertColumn(int index, const ListColumn& column) {
    index = std::clamp(index, 0, columnCount());
    beginInsertColumns({}, index, index);
    m_columns.insert(m_columns.begin() + index, column);
    endInsertColumns();
}

void ListModel::beginClear() { beginResetModel(); }

void ListModel::endClear() {
    m_shown = m_store.rowCount();
    endResetModel();
}

void ListModel::beginInsertBefore(int index) {
    // Appended rows are announced first. The store must not hold the new row yet, or it would be
    // counted here and again in endInsertBefore.
    flush();
    beginInsertRows({}, index, index);
}

void ListModel::endInsertBefore() {
    ++m_shown;
    endInsertRows();
}

void ListModel::flush() {
    m_flushScheduled = false;
    const int rows = m_store.rowCount();
    if (rows <= m_shown) return;
    // With 100 rows shown and 150 stored, rows 100 to 149 are announced.
    beginInsertRows({}, m_shown, rows - 1);
    m_shown = rows;
    endInsertRows();
}

void ListModel::scheduleFlush() {
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    // Queued, so that rows appended before control returns to the event loop share one
    // announcement.
    QMetaObject::invokeMethod(this, &ListModel::flush, Qt::QueuedConnection);
}

void ListModel::cellChanged(int row, int column) {
    // A row not yet announced needs no signal, as the view learns of it through flush.
    if (row < m_shown) emit dataChanged(index(row, column), index(row, column));
}
