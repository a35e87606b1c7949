/*
 * Defines a shared failure text, given external linkage by the included header's extern.
 */
#include "platform/types/Texts.h"

const char kOutOfMemoryText[] = "メモリの確保に失敗";
