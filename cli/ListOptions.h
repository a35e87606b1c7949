#pragma once
// What tarvok-list is asked to do: its command line, read the GNU way
// (getopt_long: short and long options, "--" ends them, options and files
// in any order).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/TextReading.h"
#include "smf/EventClass.h"

namespace cli {

// How the lines are written: the saved file's bytes (code page 932 names,
// the file's texts as they are), or UTF-8 as the list shows them.
enum class LineEncoding { Cp932, Utf8 };

// What the rows are written as: the listing's lines, tab-separated values
// with a line of column names first, or JSON lines (one object a row).
enum class RowFormat { Text, Tsv, JsonLines };

// The columns a row's line can have, as the window shows them: its four
// cells, the extra columns and, in a merged list, the track.
enum class Column : std::uint8_t { Meas, DTime, Name, Value, No, Tick, Time, Bar, Offset, Meaning, Gate, Track };

// The names the command line gives the columns and the filter's classes.
std::string_view ColumnName(Column column);
std::string_view ClassName(smf::EventClass c);

struct ListOptions {
    std::vector<int> tracks;  // numbers from 1, in the order given; empty: every track in order
    LineEncoding encoding = LineEncoding::Cp932;
    encoding::Reading texts = encoding::Reading::Cp932;  // how UTF-8 lines read the file's texts
    bool lineFeeds = false;  // LF line ends rather than CR LF
    std::string output;      // empty: standard output
    bool header = false;     // the header and the track table instead of the rows
    bool rowsOnly = false;   // no line naming a file or a track
    std::vector<std::string> files;  // "-": standard input

    bool merge = false;              // the tracks in one list, in time order
    smf::RowFilter filter;           // the rows shown
    std::vector<Column> columns;     // in this order; empty: the format's own
    RowFormat format = RowFormat::Text;
    // Which of the options that have defaults were given.
    bool encodingGiven = false;
    bool textsGiven = false;
    bool filterGiven = false;

    // The columns the rows are written with: those given, or the four cells
    // (text lines of one track after another) with the track first (a merged
    // list, and TSV always).
    std::vector<Column> ColumnsShown() const;
    // Whether the rows are the listing's lines as they were before any
    // column, filter or merge: what the window saves.
    bool SavedLines() const;
};

// The encoding of the terminal's locale, for the lines without -e.
enum class Codeset { Utf8, Cp932, Other };

// The options made whole once the command line is read: the defaults that
// depend on the locale (without -e, text lines are written for a terminal
// of codeset: UTF-8 or code page 932 with LF, or the saved file's bytes
// under any other), and the options that have no effect under the others.
// Those that would make the output other than what was asked for refuse
// the command line (problem set, for a usage line); those that merely do
// nothing are told in warnings and the listing goes on.
void SettleOptions(ListOptions& options, Codeset codeset, std::string& problem, std::vector<std::string>& warnings);

struct CommandLine {
    enum What { List, Help, Version, Usage };
    What what = List;
    ListOptions options;
    std::string problem;  // for Usage: what was wrong, one line
};

CommandLine ParseCommandLine(int argc, char** argv);

// Parses a track list: "all", or numbers from 1 to 65535 joined by commas.
// False if it is neither.
bool ParseTracks(std::string_view text, std::vector<int>& tracks);
// "KINDS[/CHANNELS]": class names joined by commas, and channels 1 to 16
// joined by commas, each a number or a range "9-11"; either may be left
// out for all of them ("notes", "/10", "notes,bend/1-9").  False if it is
// none of that.
bool ParseFilter(std::string_view text, smf::RowFilter& filter);
// Column names joined by commas.
bool ParseColumns(std::string_view text, std::vector<Column>& columns);

// What --help prints, and the lines after a bad command line.
extern const std::string_view kHelpText;
extern const std::string_view kUsageText;

}  // namespace cli
