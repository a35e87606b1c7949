#pragma once
// glibc gives back to the system the free memory at the top of a heap once
// it passes a threshold that follows the largest block freed so far (about
// 2 MiB here, twice the row store's 1 MiB blocks).  Clearing the list frees
// a listing's rows, so listing one track after another gave most of the
// rows' memory back and took it again, page fault by page fault.  This keeps
// up to 32 MiB free at a heap's top for the next listing, and has blocks
// under 4 MiB taken from the heaps (larger ones, a loaded file, are mapped
// and unmapped as before), which spares long listings one after another
// most of their page faults (bench/NOTES.md).
void KeepFreedMemoryForReuse();
