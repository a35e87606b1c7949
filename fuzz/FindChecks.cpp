// The find target (FuzzTargets.h): rows of cells and a needle, both from
// the input, searched under each reading of the file's texts and with and
// without case.  What the byte matcher answers (cell by cell, a column at a
// time, every column, down and up, and round from a current row) must be
// what the shown texts say, compared as a reference of its own folds them
// (FindReference.h: full-width and half-width forms one, ¥ the backslash in
// code page 932, ...).
//
// The input: a needle (how it is made, then its bytes), how many times the
// rows are repeated, then rows: a byte of shape, then the cells it does not
// take from the row before, each a length and its bytes.  A needle may be
// typed otherwise than it is shown: its characters in their other widths
// (all of them, or every other one), as find must take them alike.

#include <QHash>
#include <QString>
#include <string>
#include <vector>

#include "fuzz/FindReference.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"
#include "app/tools/RowSearch.h"
#include "platform/eventlist/ListModel.h"
#include "platform/text/TextToUnicode.h"
#include "rows/ListStore.h"
#include "smf/EventTables.h"

namespace fuzz {

namespace {

using encoding::Reading;

constexpr int kMaxRows = 600;        // made from the input
constexpr int kMaxCopies = 4;        // the rows repeated, so that texts come again
constexpr std::size_t kMaxCell = 48;  // past the longest text a search remembers (32)
constexpr Reading kReadings[] = {Reading::Cp932, Reading::Utf8, Reading::Latin1, Reading::Auto};

// The names of the meta events whose value is a text of the file.
std::vector<std::string_view> TextEventNames() {
    std::vector<std::string_view> names;
    for (const smf::MetaRow& row : smf::MetaEvents())
        if (smf::IsTextEventName(row.name)) names.push_back(row.name);
    return names;
}

std::string Quoted(const QString& text) {
    std::string out = "\"";
    for (const QChar c : text) {
        char code[16];
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) out += static_cast<char>(c.unicode());
        else std::snprintf(code, sizeof code, "\\u%04X", c.unicode()), out += code;
    }
    return out + "\"";
}

// The needle as a user might type it otherwise: ASCII in full width, the
// backslash and the tilde as ¥ and ‾, katakana in half width (voiced ones
// as the katakana and its mark); every character, or every other one.
QString OtherWidths(const QString& text, bool everyOther) {
    // The half-width katakana of each full-width one, from Unicode's own
    // decompositions.
    static const QHash<char16_t, QString> kHalf = [] {
        QHash<char16_t, QString> half;
        for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) half.insert(QChar(c).decomposition()[0].unicode(), QString(QChar(c)));
        half.insert(0x3099, QString(QChar(0xFF9E)));
        half.insert(0x309A, QString(QChar(0xFF9F)));
        return half;
    }();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (everyOther && i % 2) {
            out += text[i];
        } else if (c == u'\\') {
            out += QChar(0x00A5);
        } else if (c == u'~') {
            out += QChar(0x203E);
        } else if (c > 0x20 && c < 0x7F) {
            out += QChar(static_cast<char16_t>(c + 0xFEE0));
        } else if (kHalf.contains(c)) {
            out += kHalf.value(c);
        } else {
            // A voiced katakana: the katakana and its mark.
            const QString parts = QString(text[i]).normalized(QString::NormalizationForm_D);
            if (parts.size() == 2 && kHalf.contains(parts[0].unicode()) && kHalf.contains(parts[1].unicode()))
                out += kHalf.value(parts[0].unicode()) + kHalf.value(parts[1].unicode());
            else
                out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string CheckFind(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    const std::uint8_t how = in.U8();
    const std::size_t length = in.U8() % 24;
    QString needle;
    struct Piece {
        int row, column, from;
        Reading reading;
    } piece{};
    const bool fromCell = (how & 3) == 2;
    switch (how & 3) {
    case 0: needle = ToUnicode(in.Take(length), kReadings[(how >> 2) & 3]); break;  // markers too
    case 1: {
        const std::string_view units = in.Take(2 * length);  // any UTF-16, lone surrogates too
        for (std::size_t i = 0; i + 1 < units.size(); i += 2)
            needle += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(units[i]) |
                                                  static_cast<std::uint8_t>(units[i + 1]) << 8));
        break;
    }
    case 2: piece = {in.U8(), in.U8() % 4, in.U8(), kReadings[(how >> 2) & 3]}; break;
    default: {
        const std::string_view utf8 = in.Take(length);
        needle = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    }
    if (how & 0x40 && !fromCell) needle = OtherWidths(needle, how & 0x80);
    const int copies = 1 + in.U8() % kMaxCopies;

    // The rows.
    static const std::vector<std::string_view> kTextNames = TextEventNames();
    std::vector<std::array<std::string, 4>> made;
    while (!in.Empty() && static_cast<int>(made.size()) < kMaxRows) {
        const std::uint8_t shape = in.U8();
        std::array<std::string, 4> row;
        const std::array<std::string, 4>* before = made.empty() ? nullptr : &made.back();
        for (int c = 0; c < 4; ++c) {
            if (before && (shape >> (c + 2)) & 1) {
                row[static_cast<std::size_t>(c)] = (*before)[static_cast<std::size_t>(c)];
            } else if (c == 2 && (shape & 1)) {
                row[2] = kTextNames[in.U8() % kTextNames.size()];  // the value is a text of the file
            } else {
                row[static_cast<std::size_t>(c)] = in.Take(in.U8() % (kMaxCell + 1));
            }
        }
        // The value of a row that is no text event is the program's own
        // (hex, decimal, a fixed text): ASCII, as every decoder writes it.
        // The search takes that as given (RowSearch.h: one text, one answer).
        if (!smf::IsTextEventName(row[2]))
            for (char& b : row[3]) b = static_cast<char>(b & 0x7F);
        made.push_back(std::move(row));
    }
    ListStore store;
    store.setColumnCount(4);
    for (int copy = 0; copy < copies; ++copy)
        for (const auto& row : made) store.appendRow({row[0], row[1], row[2], row[3]});
    ListModel model(store);
    for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 50});
    model.flush();
    const int rows = model.rowCount();
    if (rows == 0) return {};

    for (const Reading reading : kReadings) {
        model.setTextReading(reading);
        std::vector<QString> shown(static_cast<std::size_t>(rows) * 4);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c) shown[static_cast<std::size_t>(r * 4 + c)] = model.shownText(r, c);
        // Whether each cell was read as code page 932 (¥ is the backslash there).
        std::vector<bool> cp932(static_cast<std::size_t>(rows) * 4);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                cp932[static_cast<std::size_t>(r * 4 + c)] =
                    encoding::ReadingOf(store.cell(r, c), model.cellReading(r, c)) == Reading::Cp932;
        if (fromCell && reading == piece.reading) {
            const QString& cell = shown[static_cast<std::size_t>((piece.row % rows) * 4 + piece.column)];
            needle = cell.mid(cell.isEmpty() ? 0 : piece.from % cell.size(), static_cast<qsizetype>(length) + 1);
            if (how & 0x40) needle = OtherWidths(needle, how & 0x80);
        }
        // The reference's folds of the cells and of the needle, made once a
        // reading: made for each of the 20 searches below, their strings
        // were most of what an input allocates (and, under
        // AddressSanitizer, what a long run's memory grew by).
        std::vector<QString> folded(shown.size());
        for (std::size_t at = 0; at < shown.size(); ++at) folded[at] = ReferenceFold(shown[at], cp932[at]);
        const QString foldedNeedle[2] = {ReferenceFold(needle, false), ReferenceFold(needle, true)};
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const std::string what = "needle " + Quoted(needle) + (cs == Qt::CaseSensitive ? " with" : " without") +
                                     " case, reading " + std::to_string(static_cast<int>(reading)) + ", ";
            for (int column = -1; column < 4; ++column) {
                const RowSearch search(model, nullptr, needle, cs, column);
                std::vector<bool> hits(static_cast<std::size_t>(rows));
                for (int r = 0; r < rows; ++r) {
                    bool hit = false;
                    for (int c = column < 0 ? 0 : column; c < (column < 0 ? 4 : column + 1); ++c) {
                        const std::size_t at = static_cast<std::size_t>(r * 4 + c);
                        // As ReferenceShows(shown[at], cp932[at], needle, cs).
                        const bool says = folded[at].contains(foldedNeedle[cp932[at] ? 1 : 0], cs);
                        if (column >= 0 && search.cellMatches(r, c) != says)
                            return what + "row " + std::to_string(r + 1) + " column " + std::to_string(c) + " " +
                                   Quoted(shown[static_cast<std::size_t>(r * 4 + c)]) + ": the bytes say " +
                                   (says ? "no" : "yes") + ", the shown text " + (says ? "yes" : "no");
                        hit = hit || says;
                    }
                    if (search.rowMatches(r) != hit)
                        return what + "column " + std::to_string(column) + ", row " + std::to_string(r + 1) +
                               ": the row's answer is not its cells'";
                    hits[static_cast<std::size_t>(r)] = hit;
                }
                const auto firstOf = [&](int from, int to) {
                    for (int r = from;; r += from <= to ? 1 : -1) {
                        if (hits[static_cast<std::size_t>(r)]) return r;
                        if (r == to) return -1;
                    }
                };
                // Whole, and over a stretch from the input's size.
                const int a = static_cast<int>(size % static_cast<std::size_t>(rows));
                const int b = static_cast<int>((size / 3 + 7 * length) % static_cast<std::size_t>(rows));
                const std::pair<int, int> ranges[] = {{0, rows - 1}, {rows - 1, 0}, {a, b}, {b, a}};
                for (const auto& [from, to] : ranges) {
                    const int found = search.firstMatch(from, to);
                    if (found != firstOf(from, to))
                        return what + "column " + std::to_string(column) + ": rows " + std::to_string(from + 1) + " to " +
                               std::to_string(to + 1) + " find row " + std::to_string(found + 1) + ", the shown texts " +
                               std::to_string(firstOf(from, to) + 1);
                }
                // Round from a current row, as F3 and Shift+F3 go.
                for (const bool down : {true, false}) {
                    const SearchOutcome outcome = SearchRows(
                        rows, a, down, [&search](int f, int l) { return search.firstMatch(f, l); },
                        [](long long, long long) { return true; });
                    int expected = -1;
                    bool wrapped = false;
                    for (int k = 1; k <= rows && expected < 0; ++k) {
                        const int r = down ? (a + k) % rows : (a - k + rows) % rows;
                        if (hits[static_cast<std::size_t>(r)]) {
                            expected = r;
                            wrapped = down ? r <= a : r >= a;
                        }
                    }
                    if (outcome.row != expected || outcome.wrapped != wrapped || outcome.stopped)
                        return what + "column " + std::to_string(column) + ": from row " + std::to_string(a + 1) +
                               (down ? " down" : " up") + " finds row " + std::to_string(outcome.row + 1) +
                               (outcome.wrapped ? " (wrapped)" : "") + ", the shown texts row " + std::to_string(expected + 1) +
                               (wrapped ? " (wrapped)" : "");
                }
            }
        }
    }
    return {};
}

}  // namespace fuzz
