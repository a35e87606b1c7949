#include "session/ListingNotes.h"

#include <system_error>
#include <utility>

#include "hooks/FailurePoints.h"

namespace session {

std::size_t ListingNotes::MemoryUse() const {
    std::size_t bytes = (gates ? gates->MemoryUse() : 0) + (classes ? classes->capacity() * sizeof(smf::RowClass) : 0);
    for (const auto& track : trackGates) bytes += track ? track->MemoryUse() : 0;
    return bytes;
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
    ListingNotes notes;
    notes.gates = std::move(gates);
    notes.classes = std::move(classes);
    return notes;
}

ListingNotes MakeMergedNotes(std::shared_ptr<const std::uint8_t[]> owner, int size, const smf::FileLayout& layout,
                             const listing::MergeState& from, std::stop_token stop) {
    ListingNotes notes;
    notes.trackGates.resize(layout.trackChunks.size());
    // Each track's notes from its start, with its rows' classes; then the
    // classes in the merge's order, one walk of the merge without texts.
    std::vector<std::vector<smf::RowClass>> trackClasses(layout.trackChunks.size());
    for (const listing::MergeTrack& t : from.tracks) {
        const auto at = static_cast<std::size_t>(t.track);
        notes.trackGates[at] =
            std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(owner, t.bytes, t.from, &trackClasses[at], stop));
        if (stop.stop_requested()) return notes;
    }
    auto classes = std::make_shared<std::vector<smf::RowClass>>();
    const listing::MergeFile file{owner, size, &layout, {}};
    listing::MergedRows<smf::NameTexts> rows(file, from, {}, nullptr);
    constexpr int kRowsBetweenStops = 65536;
    while (!rows.Ended() && !stop.stop_requested()) {
        rows.Make(kRowsBetweenStops, [&](const listing::MergedRow& r) {
            const std::vector<smf::RowClass>& of = trackClasses[static_cast<std::size_t>(r.track)];
            classes->push_back(static_cast<std::size_t>(r.row) < of.size() ? of[static_cast<std::size_t>(r.row)]
                                                                           : smf::RowClass{});
        });
    }
    if (classes->capacity() - classes->size() > classes->capacity() / 8) classes->shrink_to_fit();
    notes.classes = std::move(classes);
    return notes;
}

NotesJob::NotesJob(std::shared_ptr<const std::uint8_t[]> owner, const smf::TrackBytes& track, const smf::RowState& from,
                   int rows, bool threaded, std::function<void()> done)
    : m_make([owner = std::move(owner), track, from, rows](std::stop_token stop) {
          return MakeListingNotes(owner, track, from, rows, stop);
      }),
      m_done(std::move(done)) {
    Start(threaded);
}

NotesJob::NotesJob(std::function<ListingNotes(std::stop_token)> make, bool threaded, std::function<void()> done)
    : m_make(std::move(make)), m_done(std::move(done)) {
    Start(threaded);
}

void NotesJob::Start(bool threaded) {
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
    auto notes = std::make_shared<const ListingNotes>(m_make(stop));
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
