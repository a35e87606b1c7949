#include "platform/FailurePoints.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Fields of a /proc file in kB ("MemAvailable:  123456 kB"), -1 for each
// that it lacks.
template <size_t N>
void ProcKb(const char* path, const char* const (&fields)[N], long long (&kb)[N]) {
    for (long long& v : kb) v = -1;
    std::FILE* f = std::fopen(path, "re");
    if (!f) return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        for (size_t i = 0; i < N; ++i) {
            const size_t n = std::strlen(fields[i]);
            if (std::strncmp(line, fields[i], n) == 0) std::sscanf(line + n, "%lld", &kb[i]);
        }
    }
    std::fclose(f);
}

// What is left below a limit on a size the process has now, or no limit.
std::size_t BelowLimit(int resource, long long usedKb) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || usedKb < 0) return SIZE_MAX;
    const unsigned long long used = static_cast<unsigned long long>(usedKb) * 1024;
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}

}  // namespace

std::size_t MemoryLeft() {
    if (const long long forced = testing::g_memoryLeft.load(); forced >= 0) return static_cast<std::size_t>(forced);
    std::size_t left = SIZE_MAX;
    long long available[1];
    ProcKb("/proc/meminfo", {"MemAvailable:"}, available);
    if (available[0] >= 0) left = static_cast<std::size_t>(available[0]) * 1024;
    long long used[2];
    ProcKb("/proc/self/status", {"VmSize:", "VmData:"}, used);
    left = std::min(left, BelowLimit(RLIMIT_AS, used[0]));
    left = std::min(left, BelowLimit(RLIMIT_DATA, used[1]));
    return left;
}

}  // namespace platform
