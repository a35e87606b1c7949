#pragma once
// What tarvok-list is asked to do: its command line, read the GNU way
// (getopt_long: short and long options, "--" ends them, options and files
// in any order).

#include <string>
#include <string_view>
#include <vector>

#include "encoding/TextReading.h"

namespace cli {

// How the lines are written: the saved file's bytes (code page 932 names,
// the file's texts as they are), or UTF-8 as the list shows them.
enum class LineEncoding { Cp932, Utf8 };

struct ListOptions {
    std::vector<int> tracks;  // numbers from 1, in the order given; empty: every track in order
    LineEncoding encoding = LineEncoding::Cp932;
    encoding::Reading texts = encoding::Reading::Cp932;  // how UTF-8 lines read the file's texts
    bool lineFeeds = false;  // LF line ends rather than CR LF
    std::string output;      // empty: standard output
    bool header = false;     // the header and the track table instead of the rows
    bool rowsOnly = false;   // no line naming a file or a track
    std::vector<std::string> files;  // "-": standard input
};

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

// What --help prints, and the lines after a bad command line.
extern const std::string_view kHelpText;
extern const std::string_view kUsageText;

}  // namespace cli
