#pragma once
// The texts of a whole file that the readings of texts tell apart: the
// values of its text events (FF01..FF07: texts, copyright, names, lyrics,
// markers, cue points) that hold a byte past ASCII, from every track, for
// weighing what the file's texts are written in (encoding/FileReading.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "smf/SmfFile.h"

namespace smf {

// How much of a file is looked through at most: the events walked, over all
// tracks, and the bytes of the texts kept.  Far more than a file's names and
// lyrics need to tell their encoding (the 20,000-lyric file has 60,001
// events), and a file of millions of events is looked through in under 3 ms
// (bench/NOTES.md, "自動").
constexpr long long kFileTextEvents = 1 << 18;
constexpr std::size_t kFileTextBytes = 256 * 1024;

// The texts, each as the list shows the event's value (its bytes up to the
// first zero byte), in the order of the tracks and of their events.  The
// events of each track are walked as a listing walks them, from a fresh
// running status, until the chunk ends, the cursor no longer moves or either
// bound is reached.  Nothing past size bytes is read.
std::vector<std::string> ReadFileTexts(const std::uint8_t* data, std::size_t size, const FileLayout& layout,
                                       long long maxEvents = kFileTextEvents,
                                       std::size_t maxBytes = kFileTextBytes);

}  // namespace smf
