/*
 * Turns the argument words into a CommandLine. ParseCommandLine lets getopt_long walk the words,
 * stores each value in the options and returns through Bad at the first one it can't accept. Help
 * and version are only noted during the walk and decided after it, and the words left over become
 * the files. Since getopt_long works through global variables, two parses must not run at the same
 * time.
 */
#include "cli/ListOptions.h"

#include <getopt.h>

#include <charconv>

namespace cli {

const std::string_view kUsageText =
    "Usage: tarvok-list [OPTION]... FILE...\n"
    "Try 'tarvok-list --help' for more information.\n";

// The defaults named here are the initial values in ListOptions, so a change to one needs the same
// change in the other.
const std::string_view kHelpText =
    "Usage: tarvok-list [OPTION]... FILE...\n"
    "List the events of the tracks of Standard MIDI Files, one row per event,\n"
    "exactly as Tarvok's window lists and saves them.  FILE - is standard input.\n"
    "\n"
    "  -t, --track=N[,M...]|all  the tracks to list, in this order (default: all)\n"
    "  -e, --encoding=cp932|utf-8\n"
    "                      cp932: the bytes of Tarvok's saved file (default);\n"
    "                      utf-8: every line as the window shows it\n"
    "      --texts=cp932|utf-8|latin1|auto\n"
    "                      how -e utf-8 reads the file's own texts (default cp932)\n"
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

// "all" succeeds with an empty list, which ListOptions takes as every track. "3,1" gives 3 then 1,
// in the order written. On failure the numbers read before the bad one stay in the list.
bool ParseTracks(std::string_view text, std::vector<int>& tracks) {
    tracks.clear();
    if (text == "all") return true;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view number = text.substr(0, comma);
        int value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must use up its whole piece: "2x" stops early and fails, and from_chars
        // accepts no leading blank or plus sign. The empty piece test refuses "", "1,," and a
        // comma at the end.
        if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 1 ||
            value > 65535)
            return false;
        tracks.push_back(value);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

namespace {

// Starts at 256, above every character code, so that an option with no short form can't be
// mistaken for a letter or for the ':' and '?' getopt_long returns on errors.
enum LongOnly { kTexts = 256, kLf, kHeader, kRowsOnly, kVersion };

// With a null flag field getopt_long returns the last field, so a long option with a short form
// reaches the same case as its letter. The entry of zeros ends the table and must stay last.
constexpr option kOptions[] = {
    {"track", required_argument, nullptr, 't'},     {"encoding", required_argument, nullptr, 'e'},
    {"output", required_argument, nullptr, 'o'},    {"texts", required_argument, nullptr, kTexts},
    {"lf", no_argument, nullptr, kLf},              {"header", no_argument, nullptr, kHeader},
    {"rows-only", no_argument, nullptr, kRowsOnly}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},    {nullptr, 0, nullptr, 0},
};

// The option getopt_long stopped at, as the user wrote it: a long option
// without its value, or the short option's letter.
std::string OptionName(const char* word) {
    const std::string_view text = word ? word : "";
    // "--lang=x" is named as "--lang"; without an equals sign find gives npos and the whole word
    // is kept.
    if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
    // Short options can be joined in one word, so the letter comes from optopt and not from the
    // word.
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

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    ListOptions& o = line.options;
    // The messages are this program's own; getopt is told to say nothing.
    opterr = 0;
    optind = 0;  // from the start, as glibc reads it, if asked twice
    bool help = false;
    bool version = false;
    while (true) {
        // The leading colon makes a missing value come back as ':' rather than '?', which lets the
        // two mistakes have different messages.
        const int c = getopt_long(argc, argv, ":t:e:o:h", kOptions, nullptr);
        // The word getopt_long stopped at, on an error.
        const char* const word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == -1) break;
        // optarg is null for an option without a value, and a std::string can't be made from null.
        const std::string argument = optarg ? optarg : "";
        switch (c) {
        case 't':
            // ParseTracks clears the list first, so a second -t replaces the earlier one instead
            // of adding to it.
            if (!ParseTracks(argument, o.tracks)) return Bad("invalid track list '" + argument + "'");
            break;
        case 'e':
            if (argument == "cp932" || argument == "shift-jis") o.encoding = LineEncoding::Cp932;
            else if (argument == "utf-8" || argument == "utf8") o.encoding = LineEncoding::Utf8;
            else return Bad("invalid encoding '" + argument + "' (cp932 or utf-8)");
            break;
        case kTexts:
            if (argument == "cp932" || argument == "shift-jis") o.texts = encoding::Reading::Cp932;
            else if (argument == "utf-8" || argument == "utf8") o.texts = encoding::Reading::Utf8;
            else if (argument == "latin1") o.texts = encoding::Reading::Latin1;
            else if (argument == "auto") o.texts = encoding::Reading::Auto;
            else return Bad("invalid reading of texts '" + argument + "' (cp932, utf-8, latin1 or auto)");
            break;
        case 'o':
            // Tested before "-" is mapped to the empty string: an empty name stands for standard
            // output in the options, so "--output=" would otherwise print there unnoticed.
            if (argument.empty()) return Bad("empty output file name");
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
    // Decided after the loop, so a bad option anywhere still wins over --help, and --help wins
    // over --version in either order. Both return before the test for files, as they need none.
    if (help) {
        line.what = CommandLine::Help;
        return line;
    }
    if (version) {
        line.what = CommandLine::Version;
        return line;
    }
    // By default glibc has moved the words that aren't options behind the others, keeping their
    // order, so the files start at optind even if options were written after them.
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    if (o.files.empty()) return Bad("no file named");
    return line;
}

}  // namespace cli
