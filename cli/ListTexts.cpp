/*
 * Holds the fixed texts for messages and header labels. Those with % marks are printf formats, so
 * a changed text must keep its conversions in the order and of the types its callers pass.
 */
#include "cli/ListTexts.h"

namespace cli {

const char kStandardInputName[] = "標準入力";
const char kStandardOutputName[] = "標準出力";
const char kNoSuchTrackText[] = "そのトラックはありません";
const char kNoSuchTrackReason[] = "トラック %d を指定しましたが、Track数は %d です";

const char kTrackCutText[] = "トラック %d が途中で切れています";
// Both conversions need long long arguments.
const char kTrackCutReason[] = "長さ %lld バイトのうち %lld バイトしかありません";
const char kTrackMissingText[] = "トラック %d がありません";
const char kTracksMissingText[] = "トラック %d から %d がありません";
const char kTrackMissingReason[] = "ファイルがトラックのチャンクより前で終わっています";
const char kNotMTrkText[] = "トラック %d のチャンクは MTrk ではありません";
const char kNotMTrkReason[] = "種類 %s";

const char kFormatLabel[] = "Format";
const char kTracksLabel[] = "Track数";
const char kDivisionLabel[] = "分解能";

}  // namespace cli
