#include "files/LineBatches.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "work/OrderedWork.h"

namespace files {

void LineBatch::grow(size_t room) {
    const size_t capacity = std::max({m_capacity * 2, m_used + room, size_t{1} << 16});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0) std::memcpy(bytes.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

namespace {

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
    const unsigned makers = work::Workers();
    if (makers == 0) return makeHere();

    // Batch i is made in ring[i % ring.size()], so at most that many batches
    // are held at once.  The batch to be written next is now and then late
    // (its maker was held up: a shared machine), and meanwhile the others go
    // on only as far as the ring lets them: four batches a maker keep the
    // writer fed through such a delay, for a few MB more held than two
    // (bench/NOTES.md, "Saving").
    std::vector<work::OwnLines<LineBatch>> ring;
    ring.reserve(4 * size_t{makers});
    for (size_t i = 0; i < 4 * size_t{makers}; ++i) ring.emplace_back(textMode);
    // The makers share the batches, so fewer of them only take longer.  With
    // none at all the batches are made here.
    work::OrderedWork batchesMade(ring.size(), batches, [&](const work::OrderedWork::Job& job) {
        if (!makeBatch(job.item, ring[job.slot].value)) throw std::bad_alloc();
        job.HandOver();
    }, makers);
    if (!batchesMade.Started()) return makeHere();
    try {
        while (const std::optional<work::OrderedWork::Part> part = batchesMade.Next()) {
            // A made batch belongs to this thread until the next is asked for.
            WriteBatch(file, ring[part->slot].value);
            if (failed()) break;
        }
    } catch (const std::bad_alloc&) {
        failure = FileError::FromErrno(ENOMEM);
    }
    return failure.Failed() ? failure : file.Error();
}

}  // namespace files
