#include "files/LineBatches.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"

namespace files {

void LineBatch::grow(size_t room) {
    const size_t capacity = std::max({m_capacity * 2, m_used + room, size_t{1} << 16});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0) std::memcpy(bytes.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

namespace {

// Threads that make batches while the caller writes them: a few are enough
// for the file system to become the limit, and more only contend for the
// writer (two or eight made the save of a million rows slower than four;
// bench/NOTES.md, "Saving").
constexpr unsigned kMaxBatchMakers = 4;

// Texts of fewer batches than this are made on the calling thread: for them
// the threads' start and hand-over cost more processor time than the wall
// time they save, which is a few milliseconds at most (bench/NOTES.md,
// "Saving").
constexpr size_t kThreadedFromBatches = 16;

// A listing's batches are larger than the file's buffer, and Write hands
// them to the system as they are.
void WriteBatch(SaveFile& file, const LineBatch& batch) { file.Write(batch.View().data(), batch.View().size()); }

}  // namespace

FileError WriteLineBatches(SaveFile& file, bool textMode, size_t count, size_t itemsPerBatch,
                           const MakeLineBatch& make) {
    itemsPerBatch = std::max<size_t>(itemsPerBatch, 1);
    const size_t batches = count / itemsPerBatch + (count % itemsPerBatch != 0);
    FileError failure;
    const auto failed = [&] { return failure.Failed() || file.Error().Failed(); };
    // Batch i into a cleared batch; false if it couldn't be made.
    const auto makeBatch = [&](size_t i, LineBatch& batch) {
        batch.Clear();
        const size_t first = i * itemsPerBatch;
        try {
            make(first, std::min(count, first + itemsPerBatch), batch);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    // Every batch on this thread: one maker, or no helper thread to be had.
    const auto makeHere = [&] {
        LineBatch batch(textMode);
        for (size_t i = 0; i < batches && !failed(); ++i) {
            if (!makeBatch(i, batch)) failure = FileError::FromErrno(ENOMEM);
            if (!failed()) WriteBatch(file, batch);
        }
        return failure.Failed() ? failure : file.Error();
    };

    if (batches < kThreadedFromBatches) return makeHere();
    const unsigned makers = std::min<size_t>({std::thread::hardware_concurrency(), kMaxBatchMakers, batches});
    if (makers <= 1) return makeHere();

    // Batch i is made in ring[i % window]; a maker waits while its batch
    // would be more than a window ahead of the next one to be written, so at
    // most window batches are held at once.  The batch to be written next is
    // now and then late (its maker was held up: a shared machine), and
    // meanwhile the others go on only as far as the window lets them: four
    // batches a maker keep the writer fed through such a delay, for a few
    // MB more held than two (bench/NOTES.md, "Saving").
    struct Made {
        LineBatch batch;
        bool ready = false;
        bool failed = false;
    };
    const size_t window = 4 * size_t{makers};
    std::vector<Made> ring;
    ring.reserve(window);
    for (size_t i = 0; i < window; ++i) ring.push_back(Made{LineBatch(textMode)});
    std::mutex mutex;
    // Threads are woken only when what they wait for may have come: the
    // writer when the batch it waits for is ready, makers when a place in the
    // ring is handed back while one of them waits for it.
    std::condition_variable batchReady;
    std::condition_variable placeFree;
    size_t nextToMake = 0;
    size_t written = 0;
    unsigned makersWaiting = 0;
    bool writerWaiting = false;
    bool stop = false;

    const auto maker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            const size_t i = nextToMake;
            if (i >= batches || stop) return;
            ++nextToMake;
            ++makersWaiting;
            placeFree.wait(lock, [&] { return stop || i < written + window; });
            --makersWaiting;
            if (stop) return;
            Made& made = ring[i % window];
            lock.unlock();
            const bool madeFailed = !makeBatch(i, made.batch);
            lock.lock();
            made.failed = madeFailed;
            made.ready = true;
            if (writerWaiting && i == written) batchReady.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(makers);
    // The makers share the batches, so fewer of them only take longer.  With
    // none at all the batches are made here.
    for (unsigned t = 0; t < makers; ++t) {
        try {
            threads.push_back(hooks::StartThread(maker));
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty()) return makeHere();

    for (size_t i = 0; i < batches; ++i) {
        Made& made = ring[i % window];
        {
            std::unique_lock lock(mutex);
            writerWaiting = true;
            batchReady.wait(lock, [&] { return made.ready; });
            writerWaiting = false;
        }
        // A ready batch belongs to this thread until it is handed back.
        if (made.failed) failure = FileError::FromErrno(ENOMEM);
        if (!failed()) WriteBatch(file, made.batch);
        std::lock_guard lock(mutex);
        made.ready = false;
        written = i + 1;
        if (failed()) stop = true;
        if (makersWaiting > 0) placeFree.notify_all();
        if (stop) break;
    }
    for (std::thread& t : threads) t.join();
    return failure.Failed() ? failure : file.Error();
}

}  // namespace files
