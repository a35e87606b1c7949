/*
 * Makes malloc hold on to freed heap memory, trimming only above 32 MiB.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}
