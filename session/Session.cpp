/*
 * Keeps the open file, its current listing, and the timings and notes worked out from them. A
 * listing is started, filled page by page and ended; starting another forgets its rows and notes,
 * while timings stay until the file changes. Jobs may make timings and notes on other threads, and
 * the getters pick up a result when asked and keep it, so a null answer can turn into a result
 * later.
 */
#include "session/Session.h"

#include <mutex>
#include <utility>

#include "session/TimingJob.h"

#include "encoding/FileReading.h"
#include "listing/TrackPages.h"
#include "smf/FileTexts.h"

namespace session {

// What is called when a timing is made, shared with the jobs' threads: set
// and cleared under its lock, so that once cleared it is called no more.
struct Session::ReadyCall {
    std::mutex mutex;
    std::function<void()> call;

    void operator()() {
        // Held while call runs, so whoever clears or replaces it waits for a call under way. The
        // call itself must therefore not close the session or set a new call, as either would lock
        // this mutex again.
        std::lock_guard lock(mutex);
        if (call) call();
    }
};

Session::Session() : m_ready(std::make_shared<ReadyCall>()) {}

Session::~Session() {
    {
        // Cleared before the jobs go, so none calls out during the teardown. The block lets go of
        // the lock first, because a job finishing its walk needs it to get through ReadyCall.
        std::lock_guard lock(m_ready->mutex);
        m_ready->call = nullptr;
    }
    // The jobs end with the walks they run.
    m_timings.clear();
    m_retired.clear();
}

void Session::makeTimingsBeside(std::function<void()> ready) {
    std::lock_guard lock(m_ready->mutex);
    m_ready->call = std::move(ready);
    m_beside = true;
}

void Session::pruneRetired() {
    // Jobs without a result stay, since destroying one would mean waiting for its walk.
    std::erase_if(m_retired, [](const std::unique_ptr<TimingJob>& job) { return job->Result() != nullptr; });
}

void Session::open(LoadedFile file) {
    forgetNotes();
    m_file = std::move(file);
    m_listing.track = -1;
    m_listing.places.clear();
    m_listing.merged.clear();
    m_listing.rowTracks.clear();
    // A walk of the file before that still runs ends by itself, its bytes
    // its own; nothing waits for it here.
    pruneRetired();
    for (auto& [key, job] : m_timings) m_retired.push_back(std::move(job));
    m_timings.clear();
    // It points at a result that one of the jobs just retired owns, and pruneRetired may free that
    // job later.
    m_listedTiming = nullptr;
    m_fileReading.reset();
}

void Session::close() {
    {
        std::lock_guard lock(m_ready->mutex);
        m_ready->call = nullptr;
    }
    // Back to timings made on demand, until makeTimingsBeside is called again.
    m_beside = false;
    open(LoadedFile{});
}

// Leaves m_timings alone: they belong to the file, so listing a track again finds its timing made.
// m_listing.left stays too, for startListing to go on from.
void Session::forgetListing() {
    forgetNotes();
    m_listing.track = -1;
    m_listing.places.clear();
    m_listing.merged.clear();
    m_listing.rowTracks = {};
    m_listedTiming = nullptr;
}

// The listing before is forgotten even when this one is refused, which leaves no track listed.
std::optional<ListingStart> Session::startListing(int track) {
    forgetListing();
    const smf::FileLayout& layout = m_file.layout;
    if (!m_file.loaded() || track < 0 || static_cast<std::size_t>(track) >= layout.trackChunks.size())
        return std::nullopt;
    // The table's chunks are already cut to the file.
    const smf::TrackChunk& chunk = layout.trackChunks[static_cast<std::size_t>(track)];
    if (!layout.HasBytes(chunk)) return std::nullopt;

    // The row state goes on from what the last ended listing left, then is set to the start of
    // this track.
    ListingStart start{m_file.trackBytes(chunk), layout.division, m_listing.left};
    start.from.StartTrack(chunk.start);
    m_listing.track = track;
    m_listing.running = true;
    // Kept for makeNotes, whose walk must begin from the same state to give one class for each row
    // listed.
    m_listing.carried = start.from;
    m_listing.left = start.from;
    m_listing.places.start(m_file.bytes, start.bytes, static_cast<long long>(m_file.dataOffset));
    if (m_beside) startTiming();
    return start;
}

std::optional<MergedStart> Session::startMergedListing(const std::vector<int>& tracks) {
    forgetListing();
    if (!m_file.loaded()) return std::nullopt;
    // The start points at m_file.layout rather than copying it, so it must not be used once
    // another file is opened.
    MergedStart start{{m_file.bytes, m_file.size, &m_file.layout, {}}, {}};
    start.from = listing::StartOfMerge(start.file, tracks);
    if (start.from.tracks.empty()) return std::nullopt;
    for (const listing::MergeTrack& t : start.from.tracks) m_listing.merged.push_back(t.track);
    // The first track stands for the whole merge wherever a track of 0 or more means that
    // something is listed, and as the key of its timing.
    m_listing.track = m_listing.merged.front();
    m_listing.running = true;
    m_listing.places.startMerged(m_file.bytes, m_file.size, m_file.layout, start.from,
                                 static_cast<long long>(m_file.dataOffset));
    if (m_beside) startTiming();
    return start;
}

void Session::addMergedPage(int firstRow, const std::vector<std::uint16_t>& tracks, const listing::MergeState& from,
                            std::uint64_t firstTick) {
    // Pages must follow on without gaps or repeats: with 300 rows held, only a page whose firstRow
    // is 300 is taken. This keeps rowTracks and places in step.
    if (tracks.empty() || firstRow != static_cast<int>(m_listing.rowTracks.size())) return;
    m_listing.rowTracks.insert(m_listing.rowTracks.end(), tracks.begin(), tracks.end());
    m_listing.places.addMergedPage(firstRow, static_cast<int>(tracks.size()), from, firstTick);
}

int Session::trackOfRow(int row) const {
    // With one track listed, row is not checked; in a merge, a row not yet added gives -1.
    if (!merged()) return m_listing.track;
    if (row < 0 || static_cast<std::size_t>(row) >= m_listing.rowTracks.size()) return -1;
    return m_listing.rowTracks[static_cast<std::size_t>(row)];
}

void Session::endMergedListing() {
    m_listing.rowTracks.shrink_to_fit();
    m_listing.running = false;
}

void Session::startTiming() {
    const int track = m_listing.track;
    // Timing that the tracks share is kept once under -1, so tracks 0 and 5 find the same job;
    // otherwise each has its own under its number.
    std::unique_ptr<TimingJob>& job = m_timings[smf::TimingIsShared(m_file.layout) ? -1 : track];
    if (job) return;
    pruneRetired();
    // The job gets the shared ReadyCall and not the session, so its thread touches no member of
    // the session.
    job = std::make_unique<TimingJob>(m_file.bytes, m_file.size, m_file.layout, track,
                                      [ready = m_ready] { (*ready)(); });
}

void Session::addPage(int firstRow, int rows, const smf::RowState& from) {
    m_listing.places.addPage(firstRow, rows, from);
}

void Session::endListing(smf::RowState left) {
    m_listing.left = std::move(left);
    m_listing.running = false;
}

// Does not wait for a job already started: null until its result is there, and asked again at the
// next call. Where no job was started, timingOf makes the timing here, before returning.
const smf::Timing* Session::timing() const {
    const int track = m_listing.track;
    if (m_listedTiming || track < 0 || !m_file.loaded() || !songTimed()) return m_listedTiming;
    const auto job = m_timings.find(smf::TimingIsShared(m_file.layout) ? -1 : track);
    m_listedTiming = job != m_timings.end() ? job->second->Result() : timingOf(track);
    return m_listedTiming;
}

// Unlike timing(), waits for a job under way. It takes any track of the file, listed or not.
const smf::Timing* Session::timingOf(int track) const {
    if (track < 0 || !m_file.loaded() || static_cast<std::size_t>(track) >= m_file.layout.trackChunks.size())
        return nullptr;
    std::unique_ptr<TimingJob>& job = m_timings[smf::TimingIsShared(m_file.layout) ? -1 : track];
    if (!job)
        job = std::make_unique<TimingJob>(m_file.bytes, m_file.size, m_file.layout, track, nullptr,
                                          TimingJob::OnThisThread);
    return &job->Wait();
}

bool Session::timingPending() const {
    if (m_listedTiming || m_listing.track < 0 || !m_file.loaded() || !songTimed()) return false;
    const auto job = m_timings.find(smf::TimingIsShared(m_file.layout) ? -1 : m_listing.track);
    // No job at all is not pending, as timing() would then make the timing at once.
    return job != m_timings.end() && !job->second->Result();
}

const smf::Timing* Session::waitForTiming() const {
    // The job is surely found: timingPending is true only when it is in the map.
    if (timingPending()) m_timings.find(smf::TimingIsShared(m_file.layout) ? -1 : m_listing.track)->second->Wait();
    return timing();
}

// Several tracks merged have one timing only if the file's tracks share it; else timing() is null
// and FindRow answers NoBars or NoTimes.
bool Session::songTimed() const {
    return m_listing.merged.size() <= 1 || smf::TimingIsShared(m_file.layout);
}

void Session::forgetNotes() {
    // Stopped and waited for: it reads the bytes of a listing that is over.
    m_notesJob.reset();
    m_notes.reset();
}

void Session::makeNotes(std::function<void()> done) {
    const listing::RowPlaces& places = m_listing.places;
    // One job a listing: a second call does nothing and drops its done, until forgetNotes.
    if (m_notesJob || m_listing.track < 0 || !places.buffer()) return;
    const bool threaded = places.bytes().end - places.bytes().start >= listing::TheListingShape().threadedFrom;
    if (merged()) {
        // Each track from its start, as the merge reads it.
        const listing::MergeState from = listing::StartOfMerge({m_file.bytes, m_file.size, &m_file.layout, {}},
                                                               m_listing.merged);
        m_notesJob = std::make_unique<NotesJob>(
            [owner = m_file.bytes, size = m_file.size, layout = m_file.layout, from](std::stop_token stop) {
                return MakeMergedNotes(owner, size, layout, from, stop);
            },
            threaded, std::move(done));
        return;
    }
    // A listing that is over has its rows counted (those of the track, but
    // where it was stopped).
    const int rows = m_listing.running ? 0 : places.rowCount();
    m_notesJob =
        std::make_unique<NotesJob>(places.buffer(), places.bytes(), m_listing.carried, rows, threaded, std::move(done));
}

// Valid until forgetNotes; whoever needs the notes longer takes sharedNotes.
const ListingNotes* Session::notes() const { return sharedNotes().get(); }

std::shared_ptr<const ListingNotes> Session::sharedNotes() const {
    if (!m_notes && m_notesJob) m_notes = m_notesJob->Result();
    return m_notes;
}

void Session::waitForNotes() {
    // Returns after done has returned too, where a thread runs it, so done must not wait for the
    // caller.
    if (m_notesJob) m_notesJob->Wait();
}

encoding::Reading Session::fileReading() const {
    if (!m_fileReading) {
        // Auto is not kept here, so a file opened later is still examined.
        if (!m_file.loaded()) return encoding::Reading::Auto;
        m_fileReading = encoding::FindFileReading(
            smf::ReadFileTexts(m_file.data(), static_cast<std::size_t>(m_file.size), m_file.layout));
    }
    return *m_fileReading;
}

}  // namespace session
