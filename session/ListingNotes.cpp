#include "session/ListingNotes.h"

#include <system_error>
#include <utility>

#include "hooks/FailurePoints.h"

namespace session {

std::size_t ListingNotes::MemoryUse() const {
    return (gates ? gates->MemoryUse() : 0) + (classes ? classes->capacity() * sizeof(smf::RowClass) : 0);
}

ListingNotes MakeListingNotes(std::shared_ptr<const std::uint8_t[]> owner, const smf::TrackBytes& track,
                              const smf::RowState& from, int rows, std::stop_token stop) {
    auto classes = std::make_shared<std::vector<smf::RowClass>>();
    // Rows known, their classes take one byte each from the start; else the
    // vector grows as they come, and gives back what it holds beyond them
    // where that is more than an eighth of it (its copy is the peak of
    // their memory: 2 bytes a row for a moment, where a million rows take
    // 1,000,000 bytes and the vector grew to 1,048,576).
    if (rows > 0) classes->reserve(static_cast<std::size_t>(rows));
    auto gates = std::make_shared<smf::NoteGates>(smf::NoteGates::Make(std::move(owner), track, from, classes.get(), stop));
    if (classes->capacity() - classes->size() > classes->capacity() / 8) classes->shrink_to_fit();
    return {std::move(gates), std::move(classes)};
}

NotesJob::NotesJob(std::shared_ptr<const std::uint8_t[]> owner, const smf::TrackBytes& track, const smf::RowState& from,
                   int rows, bool threaded, std::function<void()> done)
    : m_owner(std::move(owner)), m_track(track), m_from(from), m_rows(rows), m_done(std::move(done)) {
    if (threaded) {
        try {
            m_thread = hooks::StartThread([this] { Run(m_stop.get_token()); });
            return;
        } catch (const std::system_error&) {
            // No thread: made here, as the thread would have made them.
        }
    }
    Run(m_stop.get_token());
}

NotesJob::~NotesJob() {
    m_stop.request_stop();
    if (m_thread.joinable()) m_thread.join();
}

void NotesJob::Run(std::stop_token stop) {
    auto notes = std::make_shared<const ListingNotes>(MakeListingNotes(m_owner, m_track, m_from, m_rows, stop));
    if (stop.stop_requested()) return;
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(notes);
    }
    if (m_done) m_done();
}

std::shared_ptr<const ListingNotes> NotesJob::Result() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

void NotesJob::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace session
