#include "platform/eventlist/ListModel.h"

#include <QMetaObject>
#include <QStringList>
#include <algorithm>

#include "platform/eventlist/MadeCells.h"
#include "platform/eventlist/RowsShown.h"
#include "rows/SavedLine.h"
#include "rows/ShownLine.h"

#include "platform/text/TextToUnicode.h"
#include "platform/text/TipText.h"

namespace {

// A cell shows at most this many bytes of its text, then an ellipsis: the
// hex text of a megabyte of exclusive data would take the view seconds to
// convert and lay out on every paint.  The row keeps the whole text.
constexpr size_t kMaxShownBytes = 2048;

// The cells of a listing's row whose bytes may be a text of the file.
using rows::kNameCell;
using rows::kValueCell;

QString displayText(std::string_view text, encoding::Reading reading) {
    if (text.size() <= kMaxShownBytes) return ToUnicode(text, reading);
    // Never inside a character; the whole text decides what Auto reads.
    reading = encoding::ReadingOf(text, reading);
    return ToUnicode(text.substr(0, encoding::CutBefore(text, reading, kMaxShownBytes)), reading) + QChar(0x2026);
}

// A tooltip shows a cell's text as the cell would if it were wide enough,
// in lines of at most this many characters broken between words, so that a
// long text stays on the screen (TipText.h).
constexpr int kTipLineLength = 64;

// The characters of many cells, written straight into one string: room
// for each cell's bytes one to one, and for a marker per byte where a cell
// has more than ASCII.  A million rows of a listing take one pass over their
// bytes this way (bench/CopyBench.cpp), where a string per cell would take
// four million allocations.
class UnicodeText {
public:
    explicit UnicodeText(std::size_t bytes) : m_text(static_cast<qsizetype>(bytes), Qt::Uninitialized) {
        m_to = m_text.data();
    }

    void append(std::string_view bytes, encoding::Reading reading) {
        room(bytes.size());
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t i = 0;
        // The bytes 01..7F read as themselves under every reading.
        for (; i < bytes.size() && p[i] - 1u < 0x7Fu; ++i) *m_to++ = QChar(static_cast<char16_t>(p[i]));
        if (i == bytes.size()) return;
        // Auto is decided by the whole text, whose ASCII reads the same every way.
        reading = encoding::ReadingOf(bytes, reading);
        room(MaxUnicodeLength(bytes.size() - i));
        m_to = PutUnicode(m_to, bytes.substr(i), reading);
    }
    void append(QLatin1Char c) {
        room(1);
        *m_to++ = c;
    }
    void append(const QString& text) {
        room(static_cast<std::size_t>(text.size()));
        m_to = std::copy(text.cbegin(), text.cend(), m_to);
    }

    QString take() {
        m_text.truncate(m_to - m_text.constData());
        return std::move(m_text);
    }

private:
    void room(std::size_t units) {
        const qsizetype used = m_to - m_text.constData();
        if (m_text.size() - used >= static_cast<qsizetype>(units)) return;
        m_text.resize(std::max(m_text.size() + m_text.size() / 2, used + static_cast<qsizetype>(units)));
        m_to = m_text.data() + used;
    }

    QString m_text;
    QChar* m_to;
};

// Cells separated by tabs, rows by line feeds, as spreadsheets take text
// pasted into them: a cell that holds a tab, a line feed, a carriage
// return, or starts with a double quote, is put in double quotes, each
// double quote in it doubled; every other cell as it is.
bool NeedsQuotes(std::string_view bytes) {
    return (!bytes.empty() && bytes.front() == '"') || bytes.find_first_of("\t\n\r") != std::string_view::npos;
}

QString Quoted(QString cell) {
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

}  // namespace

ListModel::ListModel(const ListStore& store, QObject* parent) : QAbstractTableModel(parent), m_store(store) {
    m_told = store.rowCount();
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(m_columns.size()))
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool ListModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && !m_columns.empty();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_filter ? static_cast<int>(m_rows.size()) : m_told;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString ListModel::shownText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return storeShownText(storeRow(row), column);
}

QString ListModel::storeShownText(int storeRow, int column) const {
    if (storeRow < 0 || storeRow >= m_told || column < 0 || column >= columnCount()) return {};
    return ToUnicode(storeCellBytes(storeRow, column), storeCellReading(storeRow, column));
}

Qt::Alignment ListModel::cellAlignment(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size()) return Qt::AlignLeft;
    return m_columns[static_cast<size_t>(column)].alignment;
}

encoding::Reading ListModel::cellReading(int row, int column) const { return storeCellReading(storeRow(row), column); }

encoding::Reading ListModel::storeCellReading(int storeRow, int column) const {
    if (column >= m_ownColumns)
        return m_made ? m_made->madeReading(column - m_ownColumns) : encoding::Reading::Cp932;
    if (column != kValueCell || m_texts == encoding::Reading::Cp932) return encoding::Reading::Cp932;
    return rows::ValueReading(m_store.cell(storeRow, kNameCell), m_texts);
}

void ListModel::setAutoFound(encoding::Reading found) {
    m_autoFound = found;
    if (encoding::IsAuto(m_texts)) setTextReading(encoding::Reading::Auto);
}

void ListModel::setTextReading(encoding::Reading reading) {
    if (encoding::IsAuto(reading)) reading = encoding::AutoOf(m_autoFound);
    if (reading == m_texts) return;
    m_texts = reading;
    // The made columns may show the file's texts too (what a text event
    // means).
    if (rowCount() > 0 && kValueCell < columnCount())
        emit dataChanged(index(0, kValueCell), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        ++m_dataRequests;
        return displayText(cellBytes(index.row(), index.column()), cellReading(index.row(), index.column()));
    case Qt::ToolTipRole:
        return TipText(displayText(cellBytes(index.row(), index.column()), cellReading(index.row(), index.column())),
                       kTipLineLength);
    case kCellTipRole:
        if (index.column() >= m_ownColumns && m_made) {
            const QString tip = m_made->madeTip(storeRow(index.row()), index.column() - m_ownColumns);
            if (!tip.isEmpty()) return TipText(tip, kTipLineLength);
        }
        return {};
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
    index = std::clamp(index, 0, m_ownColumns);
    beginInsertColumns({}, index, index);
    m_columns.insert(m_columns.begin() + index, column);
    ++m_ownColumns;
    endInsertColumns();
}

void ListModel::setMadeCells(const MadeCells* cells) {
    m_made = cells;
    if (columnCount() > m_ownColumns && rowCount() > 0)
        emit dataChanged(index(0, m_ownColumns), index(rowCount() - 1, columnCount() - 1));
}

void ListModel::insertMadeColumn(int at, const ListColumn& column) {
    const int index = m_ownColumns + std::clamp(at, 0, columnCount() - m_ownColumns);
    beginInsertColumns({}, index, index);
    m_columns.insert(m_columns.begin() + index, column);
    endInsertColumns();
}

void ListModel::removeMadeColumn(int at) {
    if (at < 0 || at >= columnCount() - m_ownColumns) return;
    const int index = m_ownColumns + at;
    beginRemoveColumns({}, index, index);
    m_columns.erase(m_columns.begin() + index);
    endRemoveColumns();
}

std::string_view ListModel::madeCell(int storeRow, int column) const {
    if (!m_made || storeRow < 0 || storeRow >= m_told || column >= columnCount()) return {};
    return m_made->madeCell(storeRow, column - m_ownColumns);
}

void ListModel::setRowsShown(const RowsShown* filter) {
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    m_told = m_store.rowCount();
    if (m_filter && !m_filter->appendShown(0, m_told, m_rows)) {
        // Told of later, when the filter can tell.
        m_rows.clear();
        m_told = 0;
    }
    if (!m_filter) std::vector<int>().swap(m_rows);
    endResetModel();
}

int ListModel::rowAtOrAfter(int storeRow) const {
    if (!m_filter) return std::clamp(storeRow, 0, m_told);
    return static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.end(), storeRow) - m_rows.begin());
}

int ListModel::rowOf(int storeRow) const {
    const int row = rowAtOrAfter(storeRow);
    return row < rowCount() && this->storeRow(row) == storeRow ? row : -1;
}

bool ListModel::takeNewRows(int rows, std::vector<int>& shown) const {
    return m_filter->appendShown(m_told, rows, shown);
}

void ListModel::beginClear() { beginResetModel(); }

void ListModel::endClear() {
    m_told = m_store.rowCount();
    m_rows.clear();
    if (m_filter && !m_filter->appendShown(0, m_told, m_rows)) m_told = 0;
    endResetModel();
}

void ListModel::beginInsertBefore(int index) {
    flush();
    // Rows a filter shows are numbered again from the one inserted on.
    if (m_filter) {
        beginResetModel();
        return;
    }
    beginInsertRows({}, index, index);
}

void ListModel::endInsertBefore() {
    if (m_filter) {
        m_rows.clear();
        m_told = m_store.rowCount();
        if (!m_filter->appendShown(0, m_told, m_rows)) m_told = 0;
        endResetModel();
        return;
    }
    ++m_told;
    endInsertRows();
}

void ListModel::flush() {
    m_flushScheduled = false;
    const int rows = m_store.rowCount();
    if (rows <= m_told) return;
    if (!m_filter) {
        beginInsertRows({}, m_told, rows - 1);
        m_told = rows;
        endInsertRows();
        return;
    }
    std::vector<int> added;
    if (!takeNewRows(rows, added)) return;
    m_told = rows;
    if (added.empty()) return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    endInsertRows();
}

void ListModel::postFlush() {
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &ListModel::flush, Qt::QueuedConnection);
}

void ListModel::cellChanged(int row, int column) {
    if (row >= m_told) return;
    if (const int shown = rowOf(row); shown >= 0) emit dataChanged(index(shown, column), index(shown, column));
}

QString ListModel::rowsCells(const std::vector<std::pair<int, int>>& ranges, const std::vector<int>& columns) const {
    const int shown = rowCount();
    const int count = columnCount();
    std::size_t total = 0;
    for (const auto& [first, last] : ranges)
        for (int row = std::max(first, 0); row <= last && row < shown; ++row)
            for (const int column : columns)
                if (column >= 0 && column < count && column < m_ownColumns)
                    total += m_store.cell(storeRow(row), column).size() + 1;
    UnicodeText text(total + 16);
    for (const auto& [first, last] : ranges) {
        for (int row = std::max(first, 0); row <= last && row < shown; ++row) {
            bool firstCell = true;
            for (const int column : columns) {
                if (column < 0 || column >= count) continue;
                if (!firstCell) text.append(QLatin1Char('\t'));
                firstCell = false;
                const std::string_view bytes = cellBytes(row, column);
                const encoding::Reading reading = cellReading(row, column);
                // Whole, as the cell would show it were it wide enough; one
                // that holds a tab, a line break or starts with a quote is
                // quoted (NeedsQuotes), as its bytes tell: each reading reads
                // those bytes, and only those, as those characters.
                if (NeedsQuotes(bytes))
                    text.append(Quoted(ToUnicode(bytes, reading)));
                else
                    text.append(bytes, reading);
            }
            text.append(QLatin1Char('\n'));
        }
    }
    return text.take();
}

QString ListModel::rowsText(const std::vector<std::pair<int, int>>& ranges) const {
    if (m_columns.empty()) return {};
    const auto cells = [this](int row) { return [this, row](int column) { return m_store.cell(row, column); }; };
    const int shown = rowCount();
    std::size_t total = 0;
    for (const auto& [first, last] : ranges)
        for (int row = std::max(first, 0); row <= last && row < shown; ++row)
            total += rows::SavedLineLength(cells(storeRow(row))) +
                     (m_lead ? m_lead(storeRow(row)).size() + rows::kCellJoint.size() : 0);
    UnicodeText text(total);
    for (const auto& [first, last] : ranges) {
        for (int row = std::max(first, 0); row <= last && row < shown; ++row) {
            // The saved line's cells and joints, each cell read as it is shown.
            const int at = storeRow(row);
            if (m_lead) {
                text.append(m_lead(at), encoding::Reading::Cp932);
                text.append(rows::kCellJoint, encoding::Reading::Cp932);
            }
            for (int column = 0; column < rows::kSavedCells; ++column) {
                if (column > 0) text.append(rows::kCellJoint, encoding::Reading::Cp932);
                text.append(m_store.cell(at, column), storeCellReading(at, column));
            }
            text.append(QLatin1Char('\n'));
        }
    }
    return text.take();
}
