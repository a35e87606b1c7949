/*
 * Holds the process's one set of test seams and appends each message box with its detail at the
 * same index.
 */
#include "hooks/Seams.h"

namespace hooks::testing {
Seams& TheSeams() {
    static Seams seams;
    return seams;
}

void RecordMessageBox(std::string text, std::string detail) {
    Seams& seams = TheSeams();
    seams.messageDetails.resize(seams.messageBoxes.size());
    seams.messageBoxes.push_back(std::move(text));
    seams.messageDetails.push_back(std::move(detail));
}
}  // namespace hooks::testing
