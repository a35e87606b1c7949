/*
 * Turns rows into ticks by way of the listing's pages, and builds such pages by running once
 * through a track's bytes.
 */
#include "roll/model/ListRows.h"

#include <span>

namespace roll {

std::uint32_t PlacesRows::TickOfRow(int row) const {
    if (!m_places) return 0;
    int first = 0;
    const std::span<const listing::RowPlace> page = m_places->pageOf(row, first);
    if (page.empty()) return 0;
    // pageOf has set first to the page's first row, so row - first is the index within it.
    return page[static_cast<std::size_t>(row - first)].tick;
}

std::shared_ptr<listing::RowPlaces> PlacesOfTrack(std::shared_ptr<const std::uint8_t[]> buffer,
                                                  const smf::TrackBytes& bytes) {
    auto places = std::make_shared<listing::RowPlaces>();
    places->start(buffer, bytes);
    if (bytes.start >= bytes.end || bytes.start >= bytes.size) return places;
    constexpr int kPageRows = 4096;
    smf::RowState from;
    from.pos = static_cast<int>(bytes.start);
    smf::TrackRows<smf::NameTexts> rows(bytes, 0, from, true);
    int firstRow = 0;
    while (!rows.Ended()) {
        // Taken before Make moves the reader on: a page is kept with the state it starts from.
        const smf::RowState pageStart = rows.State();
        const int made = rows.Make(kPageRows);
        places->addPage(firstRow, made, firstRow == 0 ? from : pageStart);
        firstRow += made;
    }
    return places;
}

}  // namespace roll
