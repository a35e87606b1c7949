#include "cli/ListCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/FileLister.h"
#include "cli/ListTexts.h"
#include "cli/Messages.h"
#include "cli/Output.h"
#include "cli/RowLines.h"
#include "files/SaveFile.h"
#include "files/Texts.h"
#include "session/LoadedFile.h"

#ifndef TARVOK_VERSION
// Must be a string literal, since it is joined to its neighbours at compile time.
#define TARVOK_VERSION "1.00"
#endif

namespace cli {

namespace {

// The tracks of a file to list, as indexes from 0; false (told) when one
// asked for is not in the file.
bool TracksOf(const ListOptions& options, const smf::FileLayout& layout, const std::string& shown,
              std::vector<int>& indexes) {
    // The caller reuses one vector for all files, so the last file's indexes must go first.
    indexes.clear();
    if (options.tracks.empty()) {
        for (int i = 0; i < layout.tracks; ++i) indexes.push_back(i);
        return true;
    }
    // Order and repeats are kept: tracks 3,1,3 become indexes 2,0,2. ParseTracks has refused
    // numbers below 1, so no index is negative.
    for (const int track : options.tracks) {
        if (track > layout.tracks) {
            char reason[160];
            std::snprintf(reason, sizeof reason, kNoSuchTrackReason, track, layout.tracks);
            ReportFailure(shown, kNoSuchTrackText, {}, reason);
            return false;
        }
        indexes.push_back(track - 1);
    }
    return true;
}

}  // namespace

int RunListCommand(const ListOptions& options) {
    LineStyle style;
    style.encoding = options.encoding;
    style.texts = options.texts;
    style.crlf = !options.lineFeeds;

    // The file of -o is opened first: one that can't be written is refused
    // before anything is read.
    files::SaveFile file;
    const bool toFile = !options.output.empty();
    if (toFile) {
        files::FileError error;
        if (!file.Open(options.output.c_str(), files::LineFeeds::kAsTheyAre, &error)) {
            ReportFailure(options.output, files::kOutputOpenFailedText, error);
            return 1;
        }
    }
    std::optional<Output> out;
    if (toFile) out.emplace(file);
    else out.emplace(STDOUT_FILENO);
    // The rows in another form than the saved lines: with other columns, a
    // filter, merged, as TSV or JSON lines.
    std::optional<RowLines> lines;
    const bool savedLines = options.SavedLines();
    const bool textLines = options.format == RowFormat::Text;
    if (!savedLines) lines.emplace(options, style, *out);
    // TSV and JSON lines name no file or track in lines of their own: each
    // row says its track, and its file when there are several.
    const bool rowsNameFiles = !textLines && options.files.size() > 1;
    if (options.format == RowFormat::Tsv && !options.header) lines->PutTsvHead(rowsNameFiles);

    bool allListed = true;
    const bool nameFiles = options.files.size() > 1 && !options.rowsOnly && textLines;
    std::vector<int> indexes;
    for (const std::string& name : options.files) {
        const bool standardInput = name == "-";
        // What the messages call the file, and what the line before its rows does.
        const std::string shown = standardInput ? ForTerminal(kStandardInputName) : name;
        // The window's load: the open command's rules and messages.
        session::Loading loading = standardInput ? session::LoadStream(STDIN_FILENO, name) : session::LoadFile(name);
        // What was listed before goes out before the message, so that both
        // appear in order on a terminal.
        if (!loading.loaded()) {
            out->Flush();
            ReportFailure(shown, loading.failure, loading.cause, loading.reason);
            allListed = false;
            continue;
        }
        FileLister lister(std::move(loading.file), style, *out);
        if (!TracksOf(options, lister.Layout(), shown, indexes)) {
            allListed = false;
            continue;
        }
        if (nameFiles) PutLine(*out, "==> " + (standardInput ? style.Own(kStandardInputName) : name) + " <==", style);
        if (options.header) {
            lister.WriteHeader(indexes);
        } else {
            lister.TellOddTracks(indexes, shown);
            if (lines) {
                const session::LoadedFile& loaded = lister.File();
                lines->StartFile(loaded.dataOffset, static_cast<std::uint64_t>(loaded.size), lister.Texts(),
                                 rowsNameFiles ? (standardInput ? ForTerminal(kStandardInputName) : name) : "");
            }
            if (options.merge) {
                lister.ListMerged(indexes, options, *lines);
            } else {
                const bool nameTracks = indexes.size() > 1 && !options.rowsOnly && textLines;
                for (const int index : indexes) {
                    if (nameTracks) PutLine(*out, "# Track " + std::to_string(index + 1), style);
                    if (savedLines) lister.ListTrack(index);
                    else lister.ListRows(index, options, *lines);
                    if (out->Failed()) break;
                }
            }
        }
        if (out->Failed()) break;
    }
    out->Flush();

    const auto outputName = [&] { return toFile ? options.output : ForTerminal(kStandardOutputName); };
    if (out->Failed()) {
        ReportFailure(outputName(), files::kOutputWriteFailedText, out->Error());
        return 1;
    }
    if (toFile) {
        // The file replaces the old one only with every file listed whole.
        if (!allListed) {
            file.Abort();
            return 1;
        }
        if (!file.Close()) {
            ReportFailure(outputName(), files::kOutputWriteFailedText, file.Error());
            return 1;
        }
    }
    return allListed ? 0 : 1;
}

int Main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.what) {
    case CommandLine::Usage: ReportUsage(line.problem); return 2;
    case CommandLine::Help: {
        Output out(STDOUT_FILENO);
        out.Put(kHelpText);
        out.Flush();
        return out.Failed() ? 1 : 0;
    }
    case CommandLine::Version: {
        Output out(STDOUT_FILENO);
        out.Put("tarvok-list " TARVOK_VERSION "\n");
        out.Flush();
        return out.Failed() ? 1 : 0;
    }
    case CommandLine::List: break;
    }
    ListOptions options = line.options;
    std::string problem;
    std::vector<std::string> warnings;
    // The locale is read only where the lines' form depends on it.
    const bool byLocale = options.format == RowFormat::Text && !options.encodingGiven;
    SettleOptions(options, byLocale ? TerminalCodeset() : Codeset::Other, problem, warnings);
    if (!problem.empty()) {
        ReportUsage(problem);
        return 2;
    }
    for (const std::string& warning : warnings) ReportWarning(warning);
    try {
        return RunListCommand(options);
    } catch (const std::bad_alloc&) {
        ReportFailure("", files::kOutOfMemoryText, files::FileError::FromErrno(ENOMEM), "");
        return 1;
    }
}

}  // namespace cli
