#pragma once
// An event's meaning as a short text, for the list's 内容 column: the
// values of smf/EventMeaning.h with the standards' names (smf/MeaningNames.h)
// and a few Japanese words, half-width katakana as the listing's names
// have them: "1ch C4(60) ﾍﾞﾛｼﾃｨ100", "1ch CC7 Channel Volume=100",
// "120.000 BPM (500000μs)".  UTF-8, for the caller to convert.
//
// The texts of text events are the file's own bytes, read as characters by
// the caller's reading (encoding/, as the list's 文字コード chooses), whole:
// past a zero byte (where the listing's cell ends), with line breaks, tabs
// and other control characters shown by marks, so that a cell stays one
// line and nothing in it is hidden.

#include <functional>
#include <string>
#include <string_view>

#include "smf/EventMeaning.h"
#include "smf/MeaningNames.h"

namespace smf {

// The marks in a text event's text: a line break (CR LF, LF or CR), a tab,
// and any other control character, a zero byte among them, as its hex value
// between the angle quotes encoding/ marks unreadable bytes with: "‹00›".
inline constexpr std::string_view kLineBreakMark = "\u21B5";  // ↵
inline constexpr std::string_view kTabMark = "\u21E5";        // ⇥

struct MeaningTextOptions {
    int middleCOctave = kMiddleCOctave4;  // or kMiddleCOctave3
    // Appends the characters of a text of the file to out as UTF-8 (marks
    // for what it can't read included): the caller's reading.  Without one,
    // ASCII bytes are themselves and the others marked, "‹82›".
    std::function<void(std::string& out, std::string_view bytes)> readText;
};

void AppendMeaningText(std::string& out, const EventMeaning& meaning, const MeaningTextOptions& options = {});
inline std::string MeaningText(const EventMeaning& meaning, const MeaningTextOptions& options = {}) {
    std::string out;
    AppendMeaningText(out, meaning, options);
    return out;
}

// A text of the file with its control characters marked: the text of a
// text event as AppendMeaningText shows it.
void AppendMarkedText(std::string& out, std::string_view bytes, const MeaningTextOptions& options = {});

// The header's division in words, for the tooltip of the box that shows its
// number: "1秒25フレーム、1フレーム40ティック (1秒1000ティック)" for a
// time-code division, "4分音符1つ480ティック" for a count of ticks a quarter
// note.
std::string DivisionText(int division);

}  // namespace smf
