/*
 * Makes a Loading from a path or a descriptor, with every refusal, running out of memory included,
 * told in its fields instead of thrown as bad_alloc. Both loads take their buffer from g_allocate
 * and pass through Taken, which reads the layout and hands the buffer over to shared ownership.
 */
#include "session/LoadedFile.h"

#include <cerrno>
#include <new>
#include <utility>

#include "files/Texts.h"

namespace session {

namespace {

// Null when there is no memory, where plain new[] would throw.
std::uint8_t* AllocateBuffer(std::size_t size) { return new (std::nothrow) std::uint8_t[size]; }

files::AllocateSmfBuffer g_allocate = AllocateBuffer;

Loading Taken(files::LoadedSmf loaded, const std::string& path) {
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
    // Read before the buffer is moved out of loaded below, which leaves no data there to read.
    file.layout = smf::ReadFileLayout(loaded.data.get(), static_cast<std::size_t>(loaded.size));
    file.path = path;
    file.bytes = std::shared_ptr<const std::uint8_t[]>(std::move(loaded.data));
    return loading;
}

// A load that ran out of memory before it could say so itself (the layout
// of a file that declares 65,535 tracks, the bytes of a stream).
Loading OutOfMemory() {
    Loading loading;
    loading.failure = files::kOutOfMemoryText;
    loading.cause = files::FileError::FromErrno(ENOMEM);
    loading.reason = loading.cause.Reason();
    return loading;
}

}  // namespace

Loading LoadFile(const std::string& path) {
    try {
        return Taken(files::LoadSmfFile(path.c_str(), g_allocate), path);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

Loading LoadStream(int fd, const std::string& path) {
    try {
        return Taken(files::LoadSmfStream(fd, g_allocate), path);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

namespace testing {

// Swaps a global without a lock, so no load may run on another thread meanwhile, and nested ones
// must end in reverse order.
BuffersFrom::BuffersFrom(files::AllocateSmfBuffer allocate) : m_before(g_allocate) { g_allocate = allocate; }

BuffersFrom::~BuffersFrom() { g_allocate = m_before; }

}  // namespace testing

}  // namespace session
