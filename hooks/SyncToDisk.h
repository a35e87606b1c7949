#pragma once
// Where the program flushes a saved file, or the folder it was put in, to
// the disk (fsync(2)), and what those flushes have cost: the path benchmark
// (bench/PathBench.cpp) tells a save's own time from the disk's with it.
// Tests make a flush fail through the sync seam (Seams.h).

namespace hooks {

// fsync(2) of fd, or the tests' sync seam in its place: 0, or -1 with errno
// set.  Its cost is added to TotalSyncCost.
int SyncToDisk(int fd);

// What the flushes have cost since the program started: seconds of waiting,
// and seconds of processor time in the threads that waited.
struct SyncCost {
    double wallSeconds = 0;
    double cpuSeconds = 0;
};
SyncCost TotalSyncCost();

}  // namespace hooks
