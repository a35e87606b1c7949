#pragma once
// Why a file could not be opened, read or written: the system's error
// number, or a cause the system has no number for.

#include <string>

namespace files {

struct FileError {
    enum Cause {
        kNone,
        kSystem,          // systemError says why
        kNotRegularFile,  // a pipe, a device, a socket: refused for reading
        kEndOfFile,       // the file ended before the size it had when opened
    };
    Cause cause = kNone;
    int systemError = 0;  // errno, for kSystem

    static FileError FromErrno(int error) { return {kSystem, error}; }
    bool Failed() const { return cause != kNone; }
    // The cause in words, code page 932: "許可がありません", ... (the system's
    // own text for the less common errors).
    std::string Reason() const;
};

}  // namespace files
