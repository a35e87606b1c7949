#pragma once
// Texts that the window layer and the program both show, in code page 932
// like every built-in text (Texts.cpp is compiled through res/cp932lit).

// "メモリの確保に失敗": memory that could not be had, told by the open and
// list commands and by the window layer for a handler that ran out.
extern const char kOutOfMemoryText[];
