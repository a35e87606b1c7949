#include "platform/eventlist/ListModel.h"

#include <QMetaObject>
#include <QStringList>

#include "rows/SavedLine.h"

#include "platform/text/Cp932.h"

namespace {

// A cell shows at most this many bytes of its text, then an ellipsis: the
// hex text of a megabyte of exclusive data would take the view seconds to
// convert and lay out on every paint.  The row keeps the whole text.
constexpr size_t kMaxShownBytes = 2048;

QString displayText(std::string_view text) {
    if (text.size() <= kMaxShownBytes) return Cp932ToUnicode(text);
    size_t cut = 0;  // never inside a double-byte character
    while (true) {
        const size_t next = cut + (IsCp932LeadByte(static_cast<unsigned char>(text[cut])) ? 2 : 1);
        if (next > kMaxShownBytes) break;
        cut = next;
    }
    return Cp932ToUnicode(text.substr(0, cut)) + QChar(0x2026);
}

// A tooltip shows a cell's text as the cell would if it were wide enough,
// broken into lines of this many characters, so that a long text stays on
// the screen; the rich-text form keeps blanks and takes the text literally.
constexpr qsizetype kTipLineLength = 64;

QString tipText(const QString& text) {
    QStringList pieces;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        do {
            pieces << line.mid(at, kTipLineLength).toHtmlEscaped();
            at += kTipLineLength;
        } while (at < line.size());
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + pieces.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

// Cp932ToUnicode, faster on the texts of a listing, which are mostly ASCII
// and half-width katakana: those bytes map one to one (to themselves and to
// U+FF61..U+FF9F) and are put directly; the runs of other characters go to
// Cp932ToUnicode.  A run that gives U+FFFD (a byte that is no character)
// may split otherwise than the whole text would, so then the whole text is
// converted at once instead.  A million rows of a listing convert in about
// a tenth of the time this way (bench/CopyBench.cpp).
QString listingTextToUnicode(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* to = out.data();
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            *to++ = QChar(b);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            *to++ = QChar(0xFF61 + (b - 0xA1));
            ++i;
        } else {
            const size_t start = i;
            // Double-byte characters (and bytes of neither kind) up to the
            // next single-byte one.
            while (i < n && (data[i] >= 0x80 && !(data[i] >= 0xA1 && data[i] <= 0xDF))) {
                i += (IsCp932LeadByte(data[i]) && i + 1 < n && IsCp932TrailByte(data[i + 1])) ? 2 : 1;
            }
            const QString run = Cp932ToUnicode(bytes.substr(start, i - start));
            if (run.contains(QChar(0xFFFD))) return Cp932ToUnicode(bytes);
            for (const QChar c : run) *to++ = c;
        }
    }
    out.truncate(to - out.data());
    return out;
}

}  // namespace

ListModel::ListModel(const ListStore& store, QObject* parent) : QAbstractTableModel(parent), m_store(store) {
    m_shown = store.rowCount();
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= m_shown || column < 0 || column >= static_cast<int>(m_columns.size()))
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool ListModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && m_shown > 0 && !m_columns.empty();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString ListModel::shownText(int row, int column) const {
    if (row < 0 || row >= m_shown || column < 0 || column >= columnCount()) return {};
    return Cp932ToUnicode(m_store.cell(row, column));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown || index.column() >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        ++m_dataRequests;
        return displayText(m_store.cell(index.row(), index.column()));
    case Qt::ToolTipRole:
        return tipText(displayText(m_store.cell(index.row(), index.column())));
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
    beginInsertRows({}, m_shown, rows - 1);
    m_shown = rows;
    endInsertRows();
}

void ListModel::postFlush() {
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &ListModel::flush, Qt::QueuedConnection);
}

void ListModel::cellChanged(int row, int column) {
    if (row < m_shown) emit dataChanged(index(row, column), index(row, column));
}

QString ListModel::rowsText(const std::vector<std::pair<int, int>>& ranges) const {
    // The bytes of all the rows first, then one conversion: joints and line
    // feeds are never the second byte of a double-byte character, so the
    // whole converts as its cells one by one would (as the list shows them),
    // and a million rows take one pass instead of four million small
    // conversions.
    if (m_columns.empty()) return {};
    const auto cells = [this](int row) { return [this, row](int column) { return m_store.cell(row, column); }; };
    size_t total = 0;
    for (const auto& [first, last] : ranges)
        for (int row = std::max(first, 0); row <= last && row < m_shown; ++row) total += rows::SavedLineLength(cells(row));
    std::string bytes(total, '\0');
    char* to = bytes.data();
    for (const auto& [first, last] : ranges)
        for (int row = std::max(first, 0); row <= last && row < m_shown; ++row)
            to = rows::PutSavedLine(to, cells(row), false);
    return listingTextToUnicode(std::string_view(bytes.data(), static_cast<size_t>(to - bytes.data())));
}
