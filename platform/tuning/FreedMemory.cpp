#include "platform/tuning/FreedMemory.h"

#include <malloc.h>

// A threshold glibc refuses leaves its own in place: only speed depends on them.
void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}
