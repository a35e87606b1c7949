/*
 * Answers questions about a drop from its list of paths: how many, how long, or the text itself.
 */
#include "platform/win/DropFiles.h"

#include <algorithm>
#include <cstring>

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size) {
    if (!drop) return 0;
    if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size()) return 0;
    const std::string_view path = drop->paths[index].View();
    if (!buffer) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    // With size 4, at most 3 bytes are copied before the zero.
    const size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}
