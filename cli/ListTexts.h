#pragma once
// tarvok-list's own texts, in code page 932 like the window's (ListTexts.cpp
// is compiled through res/cp932lit); the messages of loading and saving are
// the window's (files/Texts.h).

namespace cli {

extern const char kStandardInputName[];   // "標準入力": "-" as a file
extern const char kStandardOutputName[];  // "標準出力"
extern const char kNoSuchTrackText[];     // "そのトラックはありません"
// printf: the track asked for, the tracks the file has.
extern const char kNoSuchTrackReason[];   // "トラック %d を指定しましたが、Track数は %d です"

// What a track that a listing lists as the window does, but a player
// would not take as it is, is told on standard error with (printf: the
// track's number, then what the reason names).
extern const char kTrackCutText[];      // "トラック %d が途中で切れています"
extern const char kTrackCutReason[];    // "長さ %lld バイトのうち %lld バイトしかありません"
extern const char kTrackMissingText[];  // "トラック %d がありません"
extern const char kTracksMissingText[];  // "トラック %d から %d がありません": tracks one after another
extern const char kTrackMissingReason[];  // "ファイルがトラックのチャンクより前で終わっています"
extern const char kNotMTrkText[];       // "トラック %d のチャンクは MTrk ではありません"
extern const char kNotMTrkReason[];     // "種類 %s"

// The header's values, as the window's boxes are labelled.
extern const char kFormatLabel[];    // "Format"
extern const char kTracksLabel[];    // "Track数"
extern const char kDivisionLabel[];  // "分解能"

}  // namespace cli
