/*
 * Turns argv into a CommandLine, in two steps. ParseCommandLine reads the options one by one in
 * whatever order they come, handing lists of tracks, columns and filter pieces to parsers that
 * return false on the first bad piece. SettleOptions, called by Main afterwards, weighs the
 * options against each other and the locale, which can't be done until the last one is read. Names
 * of columns and event classes sit in two tables indexed by enum value, used both to recognise a
 * name and to give it back.
 */
#include "cli/ListOptions.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace cli {

const std::string_view kUsageText =
    "Usage: tarvok-list [OPTION]... FILE...\n"
    "Try 'tarvok-list --help' for more information.\n";

// The column and class names below are written out by hand, as they are again in the messages of
// ParseCommandLine. A name added to kColumnNames or kClassNames doesn't appear in either place by
// itself.
const std::string_view kHelpText =
    "Usage: tarvok-list [OPTION]... FILE...\n"
    "List the events of the tracks of Standard MIDI Files, one row per event,\n"
    "as Tarvok's window lists and saves them.  FILE - is standard input.\n"
    "\n"
    "  -t, --track=N[,M...]|all  the tracks to list, in this order (default: all)\n"
    "      --merge         the tracks in one list, in time order, each read from\n"
    "                      its own start as a player reads it\n"
    "      --filter=KINDS[/CHANNELS]\n"
    "                      only these kinds of events (notes, poly, control,\n"
    "                      program, pressure, bend, sysex, text, tempo, meta,\n"
    "                      system, broken) and channels (1-16, as 1,2,9-11)\n"
    "      --columns=LIST  these columns, in this order: meas, dtime, name,\n"
    "                      value, no, tick, time, bar, offset, meaning, gate, track\n"
    "      --format=text|tsv|jsonl\n"
    "                      the listing's lines (default), tab-separated values\n"
    "                      under a line of column names, or a JSON object a row\n"
    "  -e, --encoding=cp932|utf-8\n"
    "                      cp932: the bytes of Tarvok's saved file; utf-8: those\n"
    "                      of its UTF-8 save (default: for the terminal, in the\n"
    "                      locale's encoding with LF)\n"
    "      --texts=cp932|utf-8|latin1|auto\n"
    "                      how UTF-8 lines read the file's own texts (default cp932)\n"
    "      --lf            end lines with LF instead of CR LF\n"
    "  -o, --output=FILE   write FILE as Tarvok saves (flushed, then put in place\n"
    "                      of the old file, which keeps its mode); - is standard output\n"
    "      --header        print the header and each track's bytes and events\n"
    "                      instead of the rows\n"
    "      --rows-only     no line naming a file or a track\n"
    "  -h, --help          print this help and exit\n"
    "      --version       print the version and exit\n"
    "\n"
    "Several tracks are listed one after another as the window lists them in\n"
    "that order, each after a line \"# Track N\"; several files each after a\n"
    "line \"==> FILE <==\", each as a newly started window lists it.\n"
    "Exit status: 0 if every file was listed, 1 if a file could not be,\n"
    "2 for a bad command line.  See tarvok-list(1).\n";

namespace {

// In the order of the enum Column: ColumnName indexes this table by the enum's value and
// ParseColumns casts the index back. A name out of place would quietly select another column.
constexpr std::string_view kColumnNames[] = {"meas", "dtime", "name",    "value", "no",   "tick",
                                             "time", "bar",   "offset", "meaning", "gate", "track"};
// The filter's classes, in the order of smf::EventClass.
constexpr std::string_view kClassNames[smf::kEventClasses] = {"notes", "poly",  "control", "program",
                                                              "pressure", "bend", "sysex", "text",
                                                              "tempo",    "meta", "system", "broken"};

// A number from 1 to 16.
bool ParseChannel(std::string_view text, int& channel) {
    // from_chars stops at the first character that isn't part of a number and still reports
    // success, so the end is compared too: "9x" gives 9 but is refused. A number too large for an
    // int comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && channel >= 1 && channel <= 16;
}

// Calls each(piece) for each piece of text between commas; false as soon as
// one returns false, or for an empty piece.
template <class Each>
bool EachPiece(std::string_view text, Each&& each) {
    // A trailing comma leaves an empty rest for the next round, so "1,2," is refused after 1 and 2
    // have already been passed to each. An empty text is refused at once.
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        if (piece.empty() || !each(piece)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::string_view ColumnName(Column column) { return kColumnNames[static_cast<int>(column)]; }
std::string_view ClassName(smf::EventClass c) { return kClassNames[static_cast<int>(c)]; }

// Both masks are built in locals and stored by the Set at the end, so a refused text leaves filter
// as it was. For "notes,bend/1-9" the classes are the bits of notes and bend, the channels those
// of 1 to 9.
bool ParseFilter(std::string_view text, smf::RowFilter& filter) {
    const size_t slash = text.find('/');
    const std::string_view kinds = text.substr(0, slash);
    std::uint16_t classes = smf::RowFilter::kAllClasses;
    std::uint16_t channels = smf::RowFilter::kAllChannels;
    // With no kinds, as in "/10", the mask keeps its starting value of every class. Otherwise it
    // starts from zero and each name adds its bit, so a name given twice changes nothing.
    if (!kinds.empty()) {
        classes = 0;
        const bool read = EachPiece(kinds, [&](std::string_view name) {
            for (int c = 0; c < smf::kEventClasses; ++c) {
                if (name == kClassNames[c]) {
                    classes |= smf::RowFilter::ClassBit(static_cast<smf::EventClass>(c));
                    return true;
                }
            }
            return false;
        });
        if (!read) return false;
    }
    // Only a missing slash means every channel. With a slash and nothing after it, as in "notes/",
    // EachPiece gets an empty text and the filter is refused.
    if (slash != std::string_view::npos) {
        channels = 0;
        const bool read = EachPiece(text.substr(slash + 1), [&](std::string_view range) {
            const size_t dash = range.find('-');
            int first = 0;
            int last = 0;
            // Without a dash, substr takes the whole piece and last stays equal to first, so "10"
            // is the range 10 to 10. A piece such as "-9" has an empty first number and fails
            // here.
            if (!ParseChannel(range.substr(0, dash), first)) return false;
            last = first;
            if (dash != std::string_view::npos && (!ParseChannel(range.substr(dash + 1), last) || last < first))
                return false;
            // "9-11" sets the bits of 9, 10 and 11. Ranges may overlap, since the bits are only
            // joined.
            for (int c = first; c <= last; ++c) channels |= smf::RowFilter::ChannelBit(c);
            return true;
        });
        if (!read) return false;
    }
    filter.Set(classes, channels);
    return true;
}

// Clearing first makes a second --columns replace the first one instead of adding to it. A name
// given twice is kept twice. On false, columns may hold the names before the bad one. An empty
// text is refused, so an empty vector keeps its meaning of no columns given.
bool ParseColumns(std::string_view text, std::vector<Column>& columns) {
    columns.clear();
    return EachPiece(text, [&](std::string_view name) {
        for (int c = 0; c < static_cast<int>(std::size(kColumnNames)); ++c) {
            if (name == kColumnNames[c]) {
                columns.push_back(static_cast<Column>(c));
                return true;
            }
        }
        return false;
    });
}

// Columns that were given are returned untouched, even with merge, so the track then appears only
// if it was named.
std::vector<Column> ListOptions::ColumnsShown() const {
    if (!columns.empty()) return columns;
    std::vector<Column> shown = {Column::Meas, Column::DTime, Column::Name, Column::Value};
    if (merge || format == RowFormat::Tsv) shown.insert(shown.begin(), Column::Track);
    return shown;
}

// The columns are compared as they come out, not by whether --columns was given:
// "meas,dtime,name,value" still counts as saved lines. RunListCommand creates its RowLines only
// when this is false and then uses it for the TSV head and for merged lists, so both TSV and merge
// must make it false.
bool ListOptions::SavedLines() const {
    return format == RowFormat::Text && !merge && filter.ShowsAll() &&
           ColumnsShown() == std::vector<Column>{Column::Meas, Column::DTime, Column::Name, Column::Value};
}

// The order of the steps matters: --header first, then the formats with a fixed encoding, then the
// locale's defaults, and last the checks that need the final encoding. A problem ends it at once,
// with the options perhaps half settled. New warnings are added to those already in the vector,
// while problem is cleared.
void SettleOptions(ListOptions& o, Codeset codeset, std::string& problem, std::vector<std::string>& warnings) {
    problem.clear();
    const auto noEffect = [&](std::string_view option, std::string_view why) {
        warnings.push_back(std::string(option) + " has no effect: " + std::string(why));
    };
    // Past this block a header is known to be text, so it goes on to the locale's defaults below
    // like any other text lines.
    if (o.header) {
        if (o.format != RowFormat::Text) {
            problem = "--header is written as text lines only";
            return;
        }
        if (o.merge) noEffect("--merge", "--header tells each track apart");
        if (o.filterGiven) noEffect("--filter", "--header counts every event");
        if (!o.columns.empty()) noEffect("--columns", "--header writes no rows");
    }
    if (o.format != RowFormat::Text) {
        const std::string_view format = o.format == RowFormat::Tsv ? "TSV lines" : "JSON lines";
        // LineEncoding::Cp932 is also the default, so the value alone doesn't show a conflict.
        // Only an explicit -e cp932 is refused; the default is overwritten below.
        if (o.encodingGiven && o.encoding == LineEncoding::Cp932) {
            problem = "-e cp932 is for text lines: " + std::string(format) + " are written in UTF-8";
            return;
        }
        if (o.encodingGiven) noEffect("-e utf-8", std::string(format) + " are written in UTF-8");
        if (o.lineFeeds) noEffect("--lf", std::string(format) + " end with LF");
        if (o.format == RowFormat::JsonLines && !o.columns.empty())
            noEffect("--columns", "a JSON object holds every field of its row");
        // RunListCommand builds its LineStyle from these two fields, so they must be set even when
        // neither option was given. The return also skips the check on the meaning column, which
        // concerns code page 932 lines only.
        o.encoding = LineEncoding::Utf8;
        o.lineFeeds = true;
        return;
    }
    if (!o.encodingGiven) {
        // Lines for a terminal: in its encoding, with LF.  Under a locale
        // of neither (the C locale), the saved file's bytes, as before.
        if (codeset == Codeset::Utf8) o.encoding = LineEncoding::Utf8;
        // A UTF-8 locale ends up with UTF-8 and LF, a code page 932 locale with the default
        // encoding and LF. Under any other, --lf still decides the line end, so it gets no warning
        // there.
        if (codeset != Codeset::Other) {
            if (o.lineFeeds) noEffect("--lf", "lines for the terminal end with LF");
            o.lineFeeds = true;
        }
    }
    // This has to wait until the encoding is settled: without -e, the same --columns=meaning is
    // accepted under a UTF-8 locale and refused under the others.
    const bool meaning = std::find(o.columns.begin(), o.columns.end(), Column::Meaning) != o.columns.end();
    if (o.encoding == LineEncoding::Cp932) {
        if (meaning) {
            problem = "the meaning column is written in UTF-8, not in code page 932 (-e utf-8, or --format tsv or jsonl)";
            return;
        }
        if (o.textsGiven)
            noEffect("--texts", "code page 932 lines keep the file's texts as their bytes (-e utf-8 reads them)");
    }
}

// "all" leaves tracks empty, which TracksOf takes as every track of the file. Order and repeats
// are kept, so "3,1,3" lists track 3 twice. The numbers can't be held against a file yet; TracksOf
// does that for each one.
bool ParseTracks(std::string_view text, std::vector<int>& tracks) {
    tracks.clear();
    if (text == "all") return true;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view number = text.substr(0, comma);
        int value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // A number that overflows int is caught by error, while 70000 fits an int and is caught by
        // the upper bound.
        if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 1 ||
            value > 65535)
            return false;
        tracks.push_back(value);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

namespace {

// The values start above any char, so getopt_long's result for a long option can't be mistaken for
// a short option's letter, ':' or '?'.
enum LongOnly { kTexts = 256, kLf, kHeader, kRowsOnly, kVersion, kMerge, kFilter, kColumns, kFormat };

// The null flag makes getopt_long return the last field. Options with a short form give its letter
// there, so both spellings reach the same case. The entry of zeros ends the table and must stay
// last.
constexpr option kOptions[] = {
    {"track", required_argument, nullptr, 't'},     {"encoding", required_argument, nullptr, 'e'},
    {"output", required_argument, nullptr, 'o'},    {"texts", required_argument, nullptr, kTexts},
    {"lf", no_argument, nullptr, kLf},              {"header", no_argument, nullptr, kHeader},
    {"rows-only", no_argument, nullptr, kRowsOnly}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},    {"merge", no_argument, nullptr, kMerge},
    {"filter", required_argument, nullptr, kFilter}, {"columns", required_argument, nullptr, kColumns},
    {"format", required_argument, nullptr, kFormat}, {nullptr, 0, nullptr, 0},
};

// The option getopt_long stopped at, as the user wrote it: a long option
// without its value, or the short option's letter.
std::string OptionName(const char* word) {
    // For "--bogus=5" this gives "--bogus". One word can bundle several short options, so the
    // letter is taken from optopt instead.
    const std::string_view text = word ? word : "";
    if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
    return std::string("-") + static_cast<char>(optopt);
}

// Starts from a fresh CommandLine, so the options read before the mistake are dropped.
CommandLine Bad(std::string problem) {
    CommandLine bad;
    bad.what = CommandLine::Usage;
    bad.problem = std::move(problem);
    return bad;
}

}  // namespace

// The first bad option returns at once, so "--bogus --help" is a usage error, not a request for
// help. When a value option is repeated, the last one counts.
CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    ListOptions& o = line.options;
    // The messages are this program's own; getopt is told to say nothing.
    opterr = 0;
    optind = 0;  // from the start, as glibc reads it, if asked twice
    bool help = false;
    bool version = false;
    while (true) {
        // The leading ':' makes getopt_long return ':' for a missing argument and '?' for an
        // unknown option, which lets the two have different messages; '?' lands in the default
        // case.
        const int c = getopt_long(argc, argv, ":t:e:o:h", kOptions, nullptr);
        // The word getopt_long stopped at, on an error.
        const char* const word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == -1) break;
        // optarg is null for options that take no argument, and a std::string must not be built
        // from null.
        const std::string argument = optarg ? optarg : "";
        switch (c) {
        case 't':
            if (!ParseTracks(argument, o.tracks)) return Bad("invalid track list '" + argument + "'");
            break;
        case 'e':
            if (argument == "cp932" || argument == "shift-jis") o.encoding = LineEncoding::Cp932;
            else if (argument == "utf-8" || argument == "utf8") o.encoding = LineEncoding::Utf8;
            else return Bad("invalid encoding '" + argument + "' (cp932 or utf-8)");
            // Recorded apart from the value because -e cp932 sets what is already the default, and
            // SettleOptions treats the two cases differently.
            o.encodingGiven = true;
            break;
        case kTexts:
            if (argument == "cp932" || argument == "shift-jis") o.texts = encoding::Reading::Cp932;
            else if (argument == "utf-8" || argument == "utf8") o.texts = encoding::Reading::Utf8;
            else if (argument == "latin1") o.texts = encoding::Reading::Latin1;
            else if (argument == "auto") o.texts = encoding::Reading::Auto;
            else return Bad("invalid reading of texts '" + argument + "' (cp932, utf-8, latin1 or auto)");
            o.textsGiven = true;
            break;
        case kMerge: o.merge = true; break;
        case kFilter:
            if (!ParseFilter(argument, o.filter))
                return Bad("invalid filter '" + argument +
                           "' (KINDS[/CHANNELS]: notes, poly, control, program, pressure, bend, sysex, text, tempo, "
                           "meta, system, broken; channels 1-16)");
            o.filterGiven = true;
            break;
        case kColumns:
            if (!ParseColumns(argument, o.columns))
                return Bad("invalid column list '" + argument +
                           "' (meas, dtime, name, value, no, tick, time, bar, offset, meaning, gate, track)");
            break;
        case kFormat:
            if (argument == "text") o.format = RowFormat::Text;
            else if (argument == "tsv") o.format = RowFormat::Tsv;
            else if (argument == "jsonl") o.format = RowFormat::JsonLines;
            else return Bad("invalid format '" + argument + "' (text, tsv or jsonl)");
            break;
        case 'o':
            if (argument.empty()) return Bad("empty output file name");
            // An empty output means standard output to RunListCommand, which is why an empty name
            // is refused above: it would otherwise pass for "-". A later "-o -" also cancels an
            // earlier file name.
            o.output = argument == "-" ? std::string() : argument;
            break;
        case kLf: o.lineFeeds = true; break;
        case kHeader: o.header = true; break;
        case kRowsOnly: o.rowsOnly = true; break;
        case 'h': help = true; break;
        case kVersion: version = true; break;
        case ':': return Bad("option '" + OptionName(word) + "' requires an argument");
        default: return Bad("unrecognized option '" + OptionName(word) + "'");
        }
    }
    // Help and version are answered before the check for files, so neither needs one. With both
    // given, help wins.
    if (help) {
        line.what = CommandLine::Help;
        return line;
    }
    if (version) {
        line.what = CommandLine::Version;
        return line;
    }
    // getopt_long has moved the file names behind the options by now, and optind is the first of
    // them. A lone "-" is no option to it, so it arrives here as a name.
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    if (o.files.empty()) return Bad("no file named");
    return line;
}

}  // namespace cli
