#pragma once
// A row's line in the format and with the columns asked for: the
// listing's lines (the cells joined by two blanks, as the saved line
// joins its four), tab-separated values, or a JSON object a line.  The
// cells are the window's: its four, and its extra columns made as it makes
// them (smf/PlaceCells.h), with the meaning (smf/MeaningText.h), the
// note's length and, in a merged list, the track.
//
// TSV: the cells in UTF-8 under a line of the columns' names, each line
// ended by LF; a cell holding a tab, a line break or a double quote is
// quoted as CSV quotes (RFC 4180): between double quotes, each of its own
// doubled, which Python's csv module and spreadsheets read back.  JSON
// lines: one object a row, in UTF-8, its fields typed (the manual page has
// them), strings escaped as JSON has them (RFC 8259).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineStyle.h"
#include "cli/ListOptions.h"
#include "cli/Output.h"
#include "listing/MergedRows.h"
#include "smf/MeaningText.h"
#include "smf/PlaceCells.h"
#include "smf/TempoMap.h"

namespace cli {

// What a merge is to make for the columns and the format.
listing::MergeWants WantsOf(const ListOptions& options);
// Whether the rows need their four cells (made by smf::ViewTexts).
bool WantsCells(const ListOptions& options);

// A row's times, from its merge (MergedRows::TimeOf, BarOf, GateTimeOf).
struct RowTimes {
    std::optional<long long> micros;
    std::optional<smf::MeterMap::Place> bar;
    std::optional<long long> gateMicros;
};

class RowLines {
public:
    // style: the lines' encoding, reading of texts and line end, settled
    // (SettleOptions).
    RowLines(const ListOptions& options, const LineStyle& style, Output& out);

    // The file the next rows are of: where its data stand in the file and
    // how many bytes they hold (for the offsets), how its texts are read,
    // and, when several files are listed in TSV or JSON lines, its name for
    // a field of each row (empty: none).
    void StartFile(std::uint64_t dataOffset, std::uint64_t dataSize, encoding::Reading texts, std::string name);
    // TSV's line of column names, once before every row (with "file" first
    // when rows name their file).
    void PutTsvHead(bool withFile);
    void Put(const listing::MergedRow& row, const RowTimes& times);

private:
    void putText(const listing::MergedRow& row, const RowTimes& times);
    void putTsv(const listing::MergedRow& row, const RowTimes& times);
    void putJson(const listing::MergedRow& row, const RowTimes& times);
    // The i-th column's cell, its bytes as the line's form has them: what
    // is to be read as characters (the name, a value, the file's texts)
    // read.  Valid until the next row.
    std::string_view cell(std::size_t i, const listing::MergedRow& row, const RowTimes& times);

    std::vector<Column> m_columns;
    RowFormat m_format;
    LineStyle m_style;
    Output& m_out;
    bool m_fourCells = false;  // the columns are the four: the listing's own line
    std::uint64_t m_dataOffset = 0;
    int m_offsetDigits = 4;
    encoding::Reading m_texts = encoding::Reading::Cp932;
    std::string m_fileName;
    std::string m_jsonFile = "{";  // an object's start: "{" and the file's field
    std::string m_jsonText;  // a text event's text, escaped for JSON
    std::string m_jsonRead;  // the same read as UTF-8
    smf::MeaningTextOptions m_meaningOptions;
    std::string m_line;
    // By column: the cells made as texts, the places (numbers, times,
    // bars) and the cells of the row.
    std::vector<std::string> m_cells;
    struct Place {
        smf::PlaceCell cell;
    };
    std::vector<Place> m_places;
    std::vector<std::string_view> m_views;
};

}  // namespace cli
