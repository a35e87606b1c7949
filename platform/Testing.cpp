/*
 * Keeps one Seams for the whole process, made at first use.
 */
#include "platform/Testing.h"

namespace platform::testing {
Seams& TheSeams() {
    static Seams seams;
    return seams;
}
}  // namespace platform::testing
