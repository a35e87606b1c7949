#include "smf/NoteGates.h"

#include <algorithm>
#include <array>

namespace smf {

namespace {

// The notes still open on each channel and key, earliest first: a list
// through a pool of nodes, which holds as many as are open at once (a few
// in most songs, every note in a track that never closes one).
class OpenList {
public:
    OpenList() {
        m_first.fill(kNone);
        m_last.fill(kNone);
    }
    void Open(int channel, int key, std::uint32_t note) {
        std::uint32_t node;
        if (m_free != kNone) {
            node = m_free;
            m_free = m_nodes[node].next;
            m_nodes[node] = {note, kNone};
        } else {
            node = static_cast<std::uint32_t>(m_nodes.size());
            m_nodes.push_back({note, kNone});
        }
        const std::size_t k = Index(channel, key);
        if (m_last[k] == kNone) m_first[k] = node;
        else m_nodes[m_last[k]].next = node;
        m_last[k] = node;
    }
    // The earliest note open on channel and key, taken out; kNone for none.
    std::uint32_t Close(int channel, int key) {
        const std::size_t k = Index(channel, key);
        const std::uint32_t node = m_first[k];
        if (node == kNone) return kNone;
        m_first[k] = m_nodes[node].next;
        if (m_first[k] == kNone) m_last[k] = kNone;
        m_nodes[node].next = m_free;
        m_free = node;
        return m_nodes[node].note;
    }
    // Every note still open, in no order.
    template <class Each>
    void ForEachOpen(Each&& each) const {
        for (std::uint32_t first : m_first)
            for (std::uint32_t node = first; node != kNone; node = m_nodes[node].next) each(m_nodes[node].note);
    }

    static constexpr std::uint32_t kNone = UINT32_MAX;

private:
    static std::size_t Index(int channel, int key) { return static_cast<std::size_t>((channel - 1) * 128 + key); }
    struct Node {
        std::uint32_t note;
        std::uint32_t next;
    };
    std::array<std::uint32_t, 16 * 128> m_first;
    std::array<std::uint32_t, 16 * 128> m_last;
    std::vector<Node> m_nodes;
    std::uint32_t m_free = kNone;
};

}  // namespace

NoteGates NoteGates::Make(std::shared_ptr<const std::uint8_t[]> owner, const TrackBytes& track, const RowState& from,
                          std::vector<RowClass>* classes, std::stop_token stop, TrackMarks* marks) {
    NoteGates g;
    g.m_owner = std::move(owner);
    g.m_track = track;
    OpenList open;
    // While a note is open its length holds its note-on's tick.
    std::vector<std::uint32_t>& lengths = g.m_lengths;
    const auto blockStart = [&](int row, int pos, std::uint32_t tickBefore, const DecoderState& before) {
        if (row % kBlockRows == 0)
            g.m_blocks.push_back({pos, static_cast<int>(tickBefore), before, static_cast<std::uint32_t>(lengths.size())});
    };
    const auto pair = [&](const EventMeaning& m, std::uint32_t tick) {
        if (m.IsNoteStart()) {
            open.Open(m.channel, m.key, static_cast<std::uint32_t>(lengths.size()));
            lengths.push_back(tick);
        } else if (m.IsNoteEnd()) {
            // A note-off with nothing open ends nothing.
            if (const std::uint32_t note = open.Close(m.channel, m.key); note != OpenList::kNone)
                lengths[note] = std::min(tick - lengths[note], kOpen - 1);
        }
        g.m_endTick = tick;
    };
    if (classes) {
        g.m_rows = ForEachMeaning(
            track, from, INT_MAX,
            [&](const MeaningRow& r) {
                blockStart(r.row, r.pos, r.tick - r.meaning.delta, r.before);
                classes->push_back(ClassOf(r.meaning));
                if (marks) AddTrackMark(*marks, track, r.pos, r.meaning.listingKind, r.tick);
                pair(r.meaning, r.tick);
            },
            stop);
    } else {
        // Only the rows the listing names note-offs and note-ons can start
        // or end a note: the others' meanings are not made.  With them,
        // tarvok-list's gate column of a track of a million events of every
        // kind took 94 ms rather than 72 (bench/NOTES.md, "rows for
        // scripts").
        TrackRows<NameTexts> rows(track, 0, from, true);
        int pos = from.pos;
        DecoderState before = from.decoder;
        auto tickBefore = static_cast<std::uint32_t>(from.absTime);
        constexpr int kBetweenStops = 4096;
        while (!rows.Ended() && !stop.stop_requested()) {
            rows.Make(
                kBetweenStops,
                [&](const Row&) {
                    const auto tick = static_cast<std::uint32_t>(rows.AbsTime());
                    blockStart(g.m_rows, pos, tickBefore, before);
                    const int kind = rows.LastKind();
                    if (marks) AddTrackMark(*marks, track, pos, kind, tick);
                    if (kind == 0x80 || kind == 0x90) {
                        pair(MeaningOfDecoded(track, pos, before, kind, rows.Pos()), tick);
                    } else {
                        g.m_endTick = tick;
                    }
                    ++g.m_rows;
                    pos = rows.Pos();
                    before = rows.Decoder();
                    tickBefore = tick;
                },
                [](int, int) {});
        }
    }
    g.m_complete = !stop.stop_requested();
    open.ForEachOpen([&](std::uint32_t note) {
        lengths[note] = kOpen;
        ++g.m_openNotes;
    });
    lengths.shrink_to_fit();
    g.m_blocks.shrink_to_fit();
    return g;
}

const NoteGates::CachedRow* NoteGates::CachedRowOf(int row) const {
    if (row < 0 || row >= m_rows) return nullptr;
    const int block = row / kBlockRows;
    if (block != m_cachedBlock) {
        m_cachedRows.assign(kBlockRows, {-1, 0});
        const BlockStart& start = m_blocks[static_cast<std::size_t>(block)];
        std::uint32_t note = start.firstNote;
        ForEachMeaning(m_track, StateOf(start), kBlockRows, [&](const MeaningRow& r) {
            if (r.meaning.IsNoteStart() && note < m_lengths.size())
                m_cachedRows[static_cast<std::size_t>(r.row)] = {static_cast<std::int32_t>(note++), r.tick};
        });
        m_cachedBlock = block;
    }
    return &m_cachedRows[static_cast<std::size_t>(row % kBlockRows)];
}

long NoteGates::NoteOfRow(int row) const {
    const CachedRow* cached = CachedRowOf(row);
    return cached ? cached->note : -1;
}

std::optional<Gate> NoteGates::GateOfRow(int row) const {
    const CachedRow* cached = CachedRowOf(row);
    if (!cached || cached->note < 0) return std::nullopt;
    return GateOf(static_cast<std::size_t>(cached->note), cached->tick);
}

std::size_t NoteGates::MemoryUse() const {
    return m_lengths.capacity() * sizeof(std::uint32_t) + m_blocks.capacity() * sizeof(BlockStart) +
           m_cachedRows.capacity() * sizeof(CachedRow) + sizeof *this;
}

}  // namespace smf
