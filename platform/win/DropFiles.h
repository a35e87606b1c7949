#pragma once
// Files dropped on a window.  A dialog whose message map handles
// WM_DROPFILES takes drops of files; the message comes after the drop, with
// an HDROP that is valid while the handler runs.

#include <vector>

#include "classic/CString.h"
#include "classic/Types.h"

struct DropFiles {
    std::vector<CString> paths;  // in the file system's encoding
};

// With index 0xFFFFFFFF: the number of files.  Otherwise the length of the
// index-th file's path, and with a buffer, the path copied into it (at most
// size - 1 characters and a terminating zero); 0 for an index past the end.
UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
