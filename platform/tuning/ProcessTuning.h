#pragma once
// How the process paints its fills and keeps the memory a listing frees
// (PaintThreads.h, FreedMemory.h).  The program, its tests and its
// benchmarks all start this way, once QApplication is up, so that what is
// tested and measured is what runs.

#include "platform/tuning/FreedMemory.h"
#include "platform/tuning/PaintThreads.h"

inline void TuneProcess() {
    KeepFillsOnOneThread();
    KeepFreedMemoryForReuse();
}
