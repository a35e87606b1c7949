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

// The header's values, as the window's boxes are labelled.
extern const char kFormatLabel[];    // "Format"
extern const char kTracksLabel[];    // "Track数"
extern const char kDivisionLabel[];  // "分解能"

}  // namespace cli
