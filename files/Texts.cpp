/*
 * Defines the shared message texts; the included extern declarations give these const arrays
 * external linkage, which they would otherwise lack.
 */
#include "files/Texts.h"

namespace files {

const char kOutOfMemoryText[] = "メモリの確保に失敗";

const char kInputOpenFailedText[] = "入力ファイルが開けません";
const char kTooLargeText[] = "ファイルが大きすぎます";
const char kTooLargeReason[] = "開けるのは 2147483646 バイトまでのファイルです";
const char kNotMidiText[] = "MIDIファイルではありません";
// 14 is the 8-byte chunk header plus 6 data bytes.
const char kShortHeaderReason[] = "ヘッダの 14 バイトに足りません";
const char kNoMThdReason[] = "先頭が MThd ではありません";

const char kOutputOpenFailedText[] = "出力ファイルが開けません";
const char kOutputWriteFailedText[] = "出力ファイルに書き込めません";

}  // namespace files
