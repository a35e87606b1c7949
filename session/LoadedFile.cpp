#include "session/LoadedFile.h"

#include <cerrno>
#include <new>
#include <utility>

#include "platform/types/Texts.h"

namespace session {

namespace {

BYTE* AllocateBuffer(std::size_t size) { return new (std::nothrow) BYTE[size]; }

AllocateSmfBuffer g_allocate = AllocateBuffer;

Loading Taken(LoadedSmf loaded, const std::string& path) {
    Loading loading;
    if (!loaded.Loaded()) {
        loading.failure = loaded.failure;
        loading.reason = std::move(loaded.reason);
        loading.cause = loaded.cause;
        return loading;
    }
    LoadedFile& file = loading.file;
    file.size = loaded.size;
    file.dataOffset = loaded.dataOffset;
    file.layout = smf::ReadFileLayout(loaded.data.get(), static_cast<std::size_t>(loaded.size));
    file.path = path;
    file.bytes = std::shared_ptr<const std::uint8_t[]>(std::move(loaded.data));
    return loading;
}

// A load that ran out of memory before it could say so itself (the layout
// of a file that declares 65,535 tracks, the bytes of a stream).
Loading OutOfMemory() {
    Loading loading;
    loading.failure = kOutOfMemoryText;
    loading.cause = CFileException::FromErrno(ENOMEM);
    loading.reason = loading.cause.GetReason();
    return loading;
}

}  // namespace

Loading LoadFile(const std::string& path) {
    try {
        return Taken(LoadSmfFile(path.c_str(), g_allocate), path);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

Loading LoadStream(int fd, const std::string& path) {
    try {
        return Taken(LoadSmfStream(fd, g_allocate), path);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

namespace testing {

BuffersFrom::BuffersFrom(AllocateSmfBuffer allocate) : m_before(g_allocate) { g_allocate = allocate; }

BuffersFrom::~BuffersFrom() { g_allocate = m_before; }

}  // namespace testing

}  // namespace session
