#pragma once
// What a piano roll asks of the list it stands beside: where its rows stand
// in time, so that the rows in view and the current row can be shown as
// times, and a time clicked on becomes a row.  The list answers from what it
// knows of its rows (a one-track listing: listing::RowPlaces, through
// PlacesRows); the picture asks on the window's thread only.

#include <cstdint>
#include <memory>

#include "listing/RowPlaces.h"
#include "smf/TrackRows.h"

namespace roll {

class ListRows {
public:
    virtual ~ListRows() = default;
    virtual int RowCount() const = 0;
    // The ticks of a row, 0 <= row < RowCount().
    virtual std::uint32_t TickOfRow(int row) const = 0;
    // The first row whose tick is at or after tick, or -1 for none.
    virtual int FirstRowAt(std::uint64_t tick) const = 0;
};

// The rows of a one-track listing, as the places of its pages tell them.
class PlacesRows final : public ListRows {
public:
    explicit PlacesRows(std::shared_ptr<const listing::RowPlaces> places) : m_places(std::move(places)) {}
    int RowCount() const override { return m_places ? m_places->rowCount() : 0; }
    std::uint32_t TickOfRow(int row) const override;
    int FirstRowAt(std::uint64_t tick) const override { return m_places ? m_places->firstRowAt(tick) : -1; }

private:
    std::shared_ptr<const listing::RowPlaces> m_places;
};

// The places of every row of a track listed from its start, for a picture of
// a track the window did not list (tests, the benchmark): pages of 4,096
// rows, as the listing hands them over.
std::shared_ptr<listing::RowPlaces> PlacesOfTrack(std::shared_ptr<const std::uint8_t[]> buffer,
                                                  const smf::TrackBytes& bytes);

}  // namespace roll
