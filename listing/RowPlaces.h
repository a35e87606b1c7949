#pragma once
// Where the rows of a listing stand in the track: each row's first byte and
// its ticks, made again when they are asked for, from the state each page of
// the listing started from.  A page's state is a few bytes, a row's place
// is never kept, so the rows stay as small as the listing made them (the
// columns that show these places are made when painted, found or gone to).
// A few pages' places are kept at a time, for the rows in view.
//
// A merged listing (several tracks in time order, listing/MergedRows.h)
// keeps where the merge stood at the start of its pages instead: one
// cursor a track that still has rows, which a page's places are made again
// from by the same merge.  A page's merge is some dozens of bytes a track;
// where the tracks are many, it is kept for every few pages only, so that
// the states stay at most a few bytes a row (a page's places are then made
// from the page kept before it: a few pages of rows made again).
//
// On the window's thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "listing/MergedRows.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

namespace listing {

// Where a row's event stands: the first byte of its delta time in the
// Standard MIDI File's data, its ticks from the track's start as an
// unsigned 32-bit count, and the decoder state the listing read it under
// (the running status it may continue), so that what it means can be read
// again from its bytes (smf::MeaningAt).
struct RowPlace {
    int pos;
    std::uint32_t tick;
    smf::DecoderState before;
    // In a merged listing, its track (from 0) and its row in the track's
    // own listing from the track's start; 0 and the row otherwise.
    int track = 0;
    int trackRow = 0;
    // Its ticks added up in 64 bits: the merge's order.
    std::uint64_t songTick = 0;
};

class RowPlaces {
public:
    // The rows of a new listing of a track (its bytes in buffer, which holds
    // the Standard MIDI File's data that stand at fileOffset in the file);
    // none yet.
    void start(std::shared_ptr<const std::uint8_t[]> buffer, const smf::TrackBytes& bytes, long long fileOffset = 0);
    // The rows of a new merged listing of the tracks of state (the file's
    // data in buffer, fileOffset and layout as for start): none yet.
    void startMerged(std::shared_ptr<const std::uint8_t[]> buffer, int size, const smf::FileLayout& layout,
                     const MergeState& state, long long fileOffset = 0);
    // No rows (and the file let go).
    void clear();
    // The listing put rows [firstRow, firstRow + rows) into the list, made
    // from the state from: pages come in order, each right after the one
    // before.  Others are ignored.
    void addPage(int firstRow, int rows, const smf::RowState& from);
    // The same in a merged listing: from is where the merge stood before
    // the page's first row, firstTick that row's ticks in 64 bits.
    void addMergedPage(int firstRow, int rows, const MergeState& from, std::uint64_t firstTick);
    // A merged listing of tracks keeps where the merge stood before every
    // MergedStride(tracks)-th page.
    static std::size_t MergedStride(std::size_t tracks) { return tracks > 16 ? tracks / 16 : 1; }
    // Whether the rows are a merged listing's.
    bool merged() const { return m_merged != nullptr; }
    // Rows that have a place: those of the pages added.
    int rowCount() const { return m_rows; }
    // The listing's file and track; no buffer before the first listing and
    // after clear().
    const std::shared_ptr<const std::uint8_t[]>& buffer() const { return m_buffer; }
    // In a merged listing: the file's data from its first track's chunk to
    // its last one's end.
    const smf::TrackBytes& bytes() const { return m_bytes; }
    // The bytes of the track a row's event is in.
    const smf::TrackBytes& bytesOf(const RowPlace& place) const;
    long long fileOffset() const { return m_fileOffset; }

    // The places of the rows of the page that holds row, and the page's
    // first row; empty for a row no page has.  Valid until the next call.
    std::span<const RowPlace> pageOf(int row, int& firstRow) const;
    // The first row whose tick is at or after tick, or -1 for none (ticks
    // of a track never go back, below 2^32).
    int firstRowAt(std::uint64_t tick) const;

private:
    // Where a page starts: the state the listing made its first row from
    // (the name the rows show does not move the cursor and is left out).
    struct PageStart {
        int firstRow;
        int pos;
        int absTime;
        smf::DecoderState decoder;
    };
    struct Cached {
        std::size_t page = 0;
        unsigned lastUse = 0;
        std::vector<RowPlace> places;
    };
    // What a merged listing keeps: its tracks' bytes, and where the merge
    // stood at the start of every stride-th page.
    struct Merged {
        std::shared_ptr<const smf::FileLayout> layout;
        std::vector<smf::TrackBytes> tracks;  // by track number
        std::size_t stride = 1;
        std::vector<MergeState> states;       // of pages 0, stride, 2 * stride, ...
        std::vector<std::uint64_t> firstTicks;  // of each page
    };
    std::size_t pageIndexOf(int row) const;
    void makeMergedPlaces(std::size_t page, std::vector<RowPlace>& places) const;
    const std::vector<RowPlace>& placesOf(std::size_t page) const;
    int pageRows(std::size_t page) const {
        return (page + 1 < m_pages.size() ? m_pages[page + 1].firstRow : m_rows) - m_pages[page].firstRow;
    }

    std::shared_ptr<const std::uint8_t[]> m_buffer;
    smf::TrackBytes m_bytes;
    long long m_fileOffset = 0;
    std::vector<PageStart> m_pages;
    std::unique_ptr<Merged> m_merged;
    int m_rows = 0;
    // The pages' places made last; enough for the rows in view and a page
    // or two beside them.
    static constexpr std::size_t kCachedPages = 4;
    mutable std::vector<Cached> m_cache;  // at most kCachedPages, never moved once there
    mutable const Cached* m_last = nullptr;  // the page pageOf gave last
    mutable unsigned m_uses = 0;
};

}  // namespace listing
