#include "session/Session.h"

#include <utility>

#include "encoding/FileReading.h"
#include "listing/TrackPages.h"
#include "smf/FileTexts.h"

namespace session {

void Session::open(LoadedFile file) {
    forgetNotes();
    m_file = std::move(file);
    m_listing.track = -1;
    m_listing.places.clear();
    m_timings.clear();
    m_listedTiming = nullptr;
    m_fileReading.reset();
}

void Session::close() { open(LoadedFile{}); }

std::optional<ListingStart> Session::startListing(int track) {
    forgetNotes();
    m_listing.track = -1;
    m_listing.places.clear();
    m_listedTiming = nullptr;
    const smf::FileLayout& layout = m_file.layout;
    if (!m_file.loaded() || track < 0 || static_cast<std::size_t>(track) >= layout.trackChunks.size())
        return std::nullopt;
    // The table's chunks are already cut to the file.
    const smf::TrackChunk& chunk = layout.trackChunks[static_cast<std::size_t>(track)];
    if (!layout.HasBytes(chunk)) return std::nullopt;

    ListingStart start{m_file.trackBytes(chunk), layout.division, m_listing.left};
    start.from.StartTrack(chunk.start);
    m_listing.track = track;
    m_listing.running = true;
    m_listing.carried = start.from;
    m_listing.left = start.from;
    m_listing.places.start(m_file.bytes, start.bytes, static_cast<long long>(m_file.dataOffset));
    return start;
}

void Session::addPage(int firstRow, int rows, const smf::RowState& from) {
    m_listing.places.addPage(firstRow, rows, from);
}

void Session::endListing(smf::RowState left) {
    m_listing.left = std::move(left);
    m_listing.running = false;
}

const smf::Timing* Session::timing() const {
    const int track = m_listing.track;
    if (m_listedTiming || track < 0 || !m_file.loaded()) return m_listedTiming;
    m_listedTiming = timingOf(track);
    return m_listedTiming;
}

const smf::Timing* Session::timingOf(int track) const {
    if (track < 0 || !m_file.loaded() || static_cast<std::size_t>(track) >= m_file.layout.trackChunks.size())
        return nullptr;
    std::unique_ptr<smf::Timing>& timing = m_timings[smf::TimingIsShared(m_file.layout) ? -1 : track];
    if (!timing)
        timing = std::make_unique<smf::Timing>(smf::TimingOfTrack(m_file.layout, m_file.data(), m_file.size, track));
    return timing.get();
}

void Session::forgetNotes() {
    // Stopped and waited for: it reads the bytes of a listing that is over.
    m_notesJob.reset();
    m_notes.reset();
}

void Session::makeNotes(std::function<void()> done) {
    const listing::RowPlaces& places = m_listing.places;
    if (m_notesJob || m_listing.track < 0 || !places.buffer()) return;
    const bool threaded = places.bytes().end - places.bytes().start >= listing::TheListingShape().threadedFrom;
    // A listing that is over has its rows counted (those of the track, but
    // where it was stopped).
    const int rows = m_listing.running ? 0 : places.rowCount();
    m_notesJob =
        std::make_unique<NotesJob>(places.buffer(), places.bytes(), m_listing.carried, rows, threaded, std::move(done));
}

const ListingNotes* Session::notes() const { return sharedNotes().get(); }

std::shared_ptr<const ListingNotes> Session::sharedNotes() const {
    if (!m_notes && m_notesJob) m_notes = m_notesJob->Result();
    return m_notes;
}

void Session::waitForNotes() {
    if (m_notesJob) m_notesJob->Wait();
}

encoding::Reading Session::fileReading() const {
    if (!m_fileReading) {
        if (!m_file.loaded()) return encoding::Reading::Auto;
        m_fileReading = encoding::FindFileReading(
            smf::ReadFileTexts(m_file.data(), static_cast<std::size_t>(m_file.size), m_file.layout));
    }
    return *m_fileReading;
}

}  // namespace session
