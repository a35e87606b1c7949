#pragma once
// The readings of a file's texts by name, for the tests' messages.

#include "encoding/TextReading.h"

namespace test {

inline const char* NameOf(encoding::Reading reading) {
    switch (reading) {
    case encoding::Reading::Cp932: return "Shift-JIS";
    case encoding::Reading::Utf8: return "UTF-8";
    case encoding::Reading::Latin1: return "Latin-1";
    case encoding::Reading::Auto: return "auto";
    case encoding::Reading::AutoCp932: return "auto (Shift-JIS)";
    case encoding::Reading::AutoUtf8: return "auto (UTF-8)";
    case encoding::Reading::AutoLatin1: return "auto (Latin-1)";
    }
    return "?";
}

}  // namespace test
