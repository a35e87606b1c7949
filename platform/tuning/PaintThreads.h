#pragma once
// Qt's raster paint engine hands every fill of more than about a hundred
// lines (a gradient, a line or a clipped rectangle as tall as a scroll bar
// or the event list) to the threads of Qt's global thread pool, one piece
// per 64 lines, and waits for them: a wake-up of up to one thread per piece,
// and in a fresh process the start of those threads, for fills that take
// microseconds on one thread.  The window's fills are all that small, and
// nothing else in the program uses that pool, so it is given one thread:
// each such fill wakes that thread once and is otherwise done as before,
// to the same pixels, for less processor time in the first listings of a
// process (bench/NOTES.md).
void KeepFillsOnOneThread();
