#pragma once
// Seams for tests: file dialogs answered from a script, message boxes
// recorded instead of shown.  The real program never turns them on.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace platform::testing {

struct FileDialogRequest {
    bool open;
    DWORD flags;
    std::vector<std::pair<std::string, std::string>> filters;  // display text, patterns (CP932)
};

struct Seams {
    bool active = false;
    std::deque<std::optional<std::string>> fileAnswers;  // a path, or nullopt to cancel; empty: cancel
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> messageBoxes;  // CP932 texts
};

// The seams in use; tests set active and script answers.
Seams& TheSeams();

inline void UseSeams() { TheSeams() = Seams{true, {}, {}, {}}; }
inline void AnswerFileDialog(std::optional<std::string> path) { TheSeams().fileAnswers.push_back(std::move(path)); }

}  // namespace platform::testing
