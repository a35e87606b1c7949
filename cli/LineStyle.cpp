/*
 * Converts a program text to UTF-8 for UTF-8 lines, otherwise copies it.
 */
#include "cli/LineStyle.h"

namespace cli {

std::string LineStyle::Own(std::string_view cp932) const {
    return encoding == LineEncoding::Utf8 ? encoding::ToUtf8(cp932, encoding::Reading::Cp932) : std::string(cp932);
}

}  // namespace cli
