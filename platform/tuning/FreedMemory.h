#pragma once
// glibc gives back to the system the free memory at the top of a heap once
// it passes a threshold that follows the largest block freed so far (about
// 2 MiB here, twice the row store's 1 MiB blocks).  Clearing the list frees
// a listing's rows, so listing one track after another gave most of the
// rows' memory back and took it again, page fault by page fault (2.2-2.7 us
// a page on this machine).  This keeps up to 32 MiB free at a heap's top for
// the next listing, and has blocks under 4 MiB taken from the heaps (larger
// ones, a loaded file, are mapped and unmapped as before).
//
// Measured with tarvok_bench_path on 16 tracks of 100,000 events listed one
// after another: 5,100-7,300 page faults and 111-155 ms (median 132) before,
// 1,600-2,300 page faults and 105-154 ms (median 124) with this, 10 % less
// processor time.
void KeepFreedMemoryForReuse();
