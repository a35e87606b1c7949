#include "hooks/FailurePoints.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hooks {

namespace {

// A field of a /proc file in kB ("MemAvailable:  123456 kB"), or -1.
long long ProcKb(const char* path, const char* field) {
    std::FILE* f = std::fopen(path, "re");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) {
            std::sscanf(line + n, "%lld", &kb);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// What is left below a limit on a size the process has now (the field of
// /proc/self/status that holds it), or no limit.  The size is read only
// when there is a limit: the kernel writes out the whole status file for
// it.  Reading /proc for MemoryLeft was 3.7% of the processor time of
// listing and saving 380 tracks of 50 events one after another (perf), in
// three reads a listing, two of them this file's.
std::size_t BelowLimit(int resource, const char* usedField) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const long long usedKb = ProcKb("/proc/self/status", usedField);
    if (usedKb < 0) return SIZE_MAX;
    const unsigned long long used = static_cast<unsigned long long>(usedKb) * 1024;
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}

}  // namespace

std::size_t MemoryLeft() {
    if (const long long forced = testing::g_memoryLeft.load(); forced >= 0) return static_cast<std::size_t>(forced);
    std::size_t left = SIZE_MAX;
    if (const long long kb = ProcKb("/proc/meminfo", "MemAvailable:"); kb >= 0)
        left = static_cast<std::size_t>(kb) * 1024;
    left = std::min(left, BelowLimit(RLIMIT_AS, "VmSize:"));
    left = std::min(left, BelowLimit(RLIMIT_DATA, "VmData:"));
    return left;
}

}  // namespace hooks
