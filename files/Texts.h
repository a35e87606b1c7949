#pragma once
// The messages of loading and saving that the window and tarvok-list both
// show, in code page 932 like every built-in text.  The window shows them
// in message boxes, tarvok-list on its standard error.

namespace files {

// "メモリの確保に失敗": memory that could not be had, told by the open and
// list commands and by the window layer for a handler that ran out.
extern const char kOutOfMemoryText[];

// Loading a file (LoadSmf.h): each text, and the reasons given under it
// where the system has none.
extern const char kInputOpenFailedText[];  // "入力ファイルが開けません"
extern const char kTooLargeText[];         // "ファイルが大きすぎます"
extern const char kTooLargeReason[];       // "開けるのは 2147483646 バイトまでのファイルです"
extern const char kNotMidiText[];          // "MIDIファイルではありません"
extern const char kShortHeaderReason[];    // "ヘッダの 14 バイトに足りません"
extern const char kNoMThdReason[];         // "先頭が MThd ではありません"

// Saving a listing.
extern const char kOutputOpenFailedText[];   // "出力ファイルが開けません"
extern const char kOutputWriteFailedText[];  // "出力ファイルに書き込めません"

}  // namespace files
