// What the system says when a file can't be opened, read or written, in the
// program's language.  The common causes have a text of their own; the rest
// get the system's text (strerror), which is in English unless the C library
// has the user's language.

#include "files/FileError.h"

#include <cerrno>
#include <cstring>

namespace files {

namespace {

const char* reasonFor(int error) {
    switch (error) {
    case EACCES: return "許可がありません";
    case EPERM: return "操作が許可されていません";
    case ENOENT: return "そのようなファイルやフォルダはありません";
    case EISDIR: return "フォルダです";
    case ENOTDIR: return "パスの途中にフォルダでないものがあります";
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの使用量の上限を超えました";
    case EROFS: return "読み出し専用のファイルシステムです";
    case ENAMETOOLONG: return "ファイル名が長すぎます";
    case EILSEQ: return "ファイル名にこのシステムで表せない文字があります";
    case EIO: return "入出力エラーです";
    case EFBIG: return "ファイルが大きすぎます";
    case ENOMEM: return "メモリが足りません";
    case ELOOP: return "シンボリックリンクが多すぎるか、循環しています";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENXIO: return "読み手のいないパイプか、無いデバイスです";
    case EBUSY: return "使用中です";
    case ETXTBSY: return "実行中のプログラムのファイルです";
    default: return nullptr;
    }
}

}  // namespace

std::string FileError::Reason() const {
    switch (cause) {
    case kNone: return {};
    case kNotRegularFile: return "通常のファイルではありません (パイプやデバイスなど)";
    case kEndOfFile: return "読んでいる間にファイルが短くなりました";
    case kSystem: break;
    }
    if (const char* text = reasonFor(systemError)) return text;
    char buffer[256];
    return strerror_r(systemError, buffer, sizeof buffer);
}

}  // namespace files
