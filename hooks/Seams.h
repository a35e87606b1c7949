#pragma once
// Seams for tests: file dialogs answered from a script, message boxes
// recorded instead of shown, and faults the system would rarely give on
// demand (a read that fails part-way, an open that is refused, a flush to
// the disk that fails, a thread that can't be started).  The real program
// never turns them on.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hooks::testing {

struct FileDialogRequest {
    bool open;
    std::uint32_t flags;  // the dialog's OFN_ flags
    std::vector<std::pair<std::string, std::string>> filters;  // display text, patterns (CP932)
    std::string folder;  // the folder it starts in (file system's encoding); empty: where Qt's starts
};

// A file dialog's answer: a path, or nullopt to cancel, and the file type
// chosen with it, from 1 in the order of the dialog's filters (the first is
// the dialog's default).
struct FileAnswer {
    FileAnswer(std::optional<std::string> answer, int type = 1) : path(std::move(answer)), fileType(type) {}  // NOLINT
    std::optional<std::string> path;
    int fileType;
};

struct Seams {
    bool active = false;
    std::deque<FileAnswer> fileAnswers;  // empty: cancel
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> messageBoxes;  // CP932 texts
    // The informative text under each box's text (UTF-8, as shown; empty for
    // a box without one): messageDetails[i] belongs to messageBoxes[i].
    // Recording a box first cuts this to the boxes recorded, so clearing
    // messageBoxes alone keeps the two in step.
    std::vector<std::string> messageDetails;
    // The file of the choices that last from one start to the next (the
    // window reads it when it opens and writes it when it closes), in place
    // of the user's; empty: none are read or written.
    std::string choicesFile;

    // Faults.  Each, when set, stands in for the system call of a file
    // loaded or saved (files/).  (Threads and large allocations that fail:
    // hooks/FailurePoints.h.)
    // Returns an errno to refuse the open of a file to load or, saving, of
    // the save's target; 0 to go on.
    std::function<int(const char* path, bool saving)> openError;
    // In place of read(2): fd, buffer, count, the file offset reached so far.
    std::function<ssize_t(int fd, void* buffer, size_t count, long long offset)> read;
    // In place of fsync(2) of a file saved, before it replaces the
    // target or once it is written over it in place, and of the folder the
    // new file was put in, after the rename: fd; 0, or -1 with errno set.
    std::function<int(int fd)> sync;
    // In place of the open of an unnamed file (O_TMPFILE) of a save, in a
    // folder: the target's, for the new file, or the temporary folder, for
    // the text of a file written in place.  Returns an errno for the open to
    // fail with, 0 to open it.  EOPNOTSUPP, EISDIR or EINVAL stand for a
    // system without unnamed files there (tmpfs and the usual disk file
    // systems have them): the save goes on with a named file.
    std::function<int(const char* folder)> unnamedFileError;
};

// The seams in use; tests set active and script answers.
Seams& TheSeams();

inline void UseSeams() {
    TheSeams() = Seams{};
    TheSeams().active = true;
}
inline void AnswerFileDialog(std::optional<std::string> path) { TheSeams().fileAnswers.push_back(std::move(path)); }
// A path, with the file type chosen for it (from 1).
inline void AnswerFileDialog(std::string path, int fileType) {
    TheSeams().fileAnswers.push_back({std::move(path), fileType});
}

// Records a message box with its informative text.
void RecordMessageBox(std::string text, std::string detail);

}  // namespace hooks::testing
