/*
 * Packs notes into blocks: a block holds a starting tick and row, and a note adds a 16-bit tick
 * offset and one 32-bit word of key, channel, velocity and row step. PictureBuilder takes the
 * notes one at a time through Add, with track ends through SetTrackEnd. Finish then works out how
 * far the blocks reach, which has to wait for the track ends, and hands the picture over. BlockOf
 * and NoteAt undo the packing for a single note, and MakePicture runs the builder over a set of
 * gates.
 */
#include "roll/model/Picture.h"

#include <climits>

namespace roll {

// Finds the first block that begins after the note and steps back one: with blocks beginning at
// notes 0, 100 and 250, note 120 gives block 1. There must be at least one block, or the index
// wraps below zero.
std::size_t Picture::BlockOf(std::size_t note) const {
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), note,
                                        [](std::size_t n, const Block& b) { return n < b.firstNote; });
    return static_cast<std::size_t>(after - m_blocks.begin()) - 1;
}

PictureNote Picture::NoteAt(std::size_t note) const {
    PictureNote n;
    if (note >= Notes()) return n;
    const Block& block = m_blocks[BlockOf(note)];
    n.tick = block.tick + m_offsets[note];
    n.length = LengthOf(note, n.tick, Lengths());
    n.row = block.row;
    // Rows are kept as steps from the note before, so they are summed from the block's start: row
    // 10 with steps 2 and 3 gives row 15 for the block's third note. The first note's row is
    // block.row itself.
    for (std::size_t i = block.firstNote + 1; i <= note; ++i) n.row += static_cast<int>(m_info[i] >> kStepShift);
    n.track = TrackOf(note);
    const Bits bits{m_info[note], Lengths()[note] == kOpen};
    n.key = static_cast<std::uint8_t>(bits.Key());
    n.channel = static_cast<std::uint8_t>(bits.Channel());
    n.velocity = static_cast<std::uint8_t>(bits.Velocity());
    n.closed = !bits.Open();
    return n;
}

// Counts capacity, not size, so spare room is included. Lengths that belong to the gates are not
// counted.
std::size_t Picture::NoteBytes() const {
    return m_offsets.capacity() * sizeof(std::uint16_t) + m_info.capacity() * sizeof(std::uint32_t) +
           m_blocks.capacity() * sizeof(Block) + m_ownLengths.capacity() * sizeof(std::uint32_t) +
           m_tracks.capacity() * sizeof(std::uint16_t) + m_trackEnds.capacity() * sizeof(std::uint32_t);
}

std::size_t Picture::MemoryUse() const {
    const smf::TrackMarks& marks = m_timing.marks;
    return sizeof *this + NoteBytes() + marks.tempos.capacity() * sizeof(smf::TempoMark) +
           marks.meters.capacity() * sizeof(smf::MeterMark) + marks.keys.capacity() * sizeof(smf::KeyMark);
}

void PictureBuilder::Add(const smf::Note& note, int track) {
    Picture& p = m_picture;
    const std::size_t index = p.m_offsets.size();
    if (m_gates && index >= m_gates->Notes()) return;  // not one of the gates' notes
    // A note joins the last block while there is room in it and both its tick offset and its row
    // step fit their packed fields. A tick before the block's or a row going back would make a
    // negative difference, so either one opens a new block.
    const bool fits = !p.m_blocks.empty() && index - p.m_blocks.back().firstNote < Picture::kBlockNotes &&
                      note.tick >= p.m_blocks.back().tick &&
                      note.tick - p.m_blocks.back().tick <= Picture::kMaxOffset && note.row >= m_lastRow &&
                      static_cast<std::uint32_t>(note.row - m_lastRow) <= Picture::kMaxStep;
    if (!fits) {
        if (!p.m_blocks.empty() && note.tick < p.m_blocks.back().tick) p.m_blocksInOrder = false;
        p.m_blocks.push_back({note.tick, static_cast<std::uint32_t>(index), note.row, 0, 0});
        m_blockReach = 0;
    }
    Picture::Block& block = p.m_blocks.back();
    // The block's first note stores step 0, as block.row already has its row.
    const std::uint32_t step = block.firstNote == index ? 0 : static_cast<std::uint32_t>(note.row - m_lastRow);
    const int key = note.key & 0x7F;
    const int channel = note.channel >= 1 && note.channel <= 16 ? note.channel : 1;
    p.m_offsets.push_back(static_cast<std::uint16_t>(note.tick - block.tick));
    p.m_info.push_back(
        static_cast<std::uint32_t>(key) | (static_cast<std::uint32_t>(channel - 1) << Picture::kChannelShift) |
        (static_cast<std::uint32_t>(note.velocity & 0x7F) << Picture::kVelocityShift) | (step << Picture::kStepShift));
    // With gates the lengths stay there. Otherwise a closed length is capped one below kOpen, so
    // that a very long note is not taken for an open one.
    if (!m_gates)
        p.m_ownLengths.push_back(note.gate.closed ? std::min(note.gate.length, Picture::kOpen - 1) : Picture::kOpen);
    if (!note.gate.closed) ++p.m_openNotes;
    track = std::clamp(track, 0, 0xFFFF);  // a file holds at most 65,535 tracks
    // The tracks are kept from the first note of a track but the first on
    // (the notes before it all track 0's), that note's too.
    if (track != 0 || !p.m_tracks.empty()) {
        // If the first note outside track 0 has index 3, this fills in three zeros before its own
        // track is added, keeping the list in step with the note indices.
        p.m_tracks.resize(index, 0);
        p.m_tracks.push_back(static_cast<std::uint16_t>(track));
    }
    SetTrackEnd(track, note.tick);
    // An open note's end is its track's, known at the end: its block's reach
    // is set then (UINT32_MAX until then).
    if (!note.gate.closed) {
        block.reach = UINT32_MAX;
    } else if (block.reach != UINT32_MAX) {
        // A note of length 0 still counts as one tick long: at tick 480 it reaches 481. The sum is
        // made in 64 bits so that it cannot wrap.
        const std::uint64_t end = std::uint64_t{note.tick} + std::max<std::uint32_t>(note.gate.length, 1);
        m_blockReach = std::max(m_blockReach, end);
        block.reach = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_blockReach, UINT32_MAX));
    }
    p.m_keys.set(static_cast<std::size_t>(key));
    p.m_channels |= static_cast<std::uint16_t>(1u << (channel - 1));
    m_lastRow = note.row;
}

// Keeps the largest tick given for a track, so calls may come in any order, but before Finish.
// Tracks skipped over get an end of 0.
void PictureBuilder::SetTrackEnd(int track, std::uint32_t tick) {
    if (track < 0 || track > 0xFFFF) return;
    std::vector<std::uint32_t>& ends = m_picture.m_trackEnds;
    if (static_cast<std::size_t>(track) >= ends.size()) ends.resize(static_cast<std::size_t>(track) + 1, 0);
    ends[static_cast<std::size_t>(track)] = std::max(ends[static_cast<std::size_t>(track)], tick);
}

Picture PictureBuilder::Finish(PictureTiming timing, int rows, bool complete) {
    Picture& p = m_picture;
    if (p.m_trackEnds.empty()) p.m_trackEnds.push_back(0);
    // Handed over before the loop below asks for lengths, since a builder with gates has stored
    // none of its own.
    p.m_gates = std::move(m_gates);
    p.m_ownLengths.shrink_to_fit();
    // The blocks that hold a note never closed reach its track's end; and
    // how far the notes of each block and those before reach.
    std::uint64_t end = 0;
    for (std::uint32_t e : p.m_trackEnds) end = std::max<std::uint64_t>(end, e);
    std::uint32_t reachHere = 0;
    for (std::size_t b = 0; b < p.m_blocks.size(); ++b) {
        Picture::Block& block = p.m_blocks[b];
        const std::size_t last = b + 1 < p.m_blocks.size() ? p.m_blocks[b + 1].firstNote : p.m_offsets.size();
        // The mark left by Add for an open note. The whole block is measured again, closed notes
        // too, because their reach was no longer followed once the mark was set.
        if (block.reach == UINT32_MAX) {
            std::uint64_t reach = 0;
            for (std::size_t n = block.firstNote; n < last; ++n) {
                const std::uint32_t tick = block.tick + p.m_offsets[n];
                reach =
                    std::max(reach, std::uint64_t{tick} + std::max<std::uint32_t>(p.LengthOf(n, tick, p.Lengths()), 1));
            }
            block.reach = static_cast<std::uint32_t>(std::min<std::uint64_t>(reach, UINT32_MAX));
        }
        end = std::max<std::uint64_t>(end, block.reach);
        reachHere = std::max(reachHere, block.reach);
        // A running maximum: blocks reaching 900, 500 and 1200 get 900, 900 and 1200. A search
        // going backward can stop at a block whose reachHere is not past the start of its range.
        block.reachHere = reachHere;
    }
    p.m_endTick = end;
    for (int k = 0; k < 128; ++k) {
        if (!p.m_keys.test(static_cast<std::size_t>(k))) continue;
        if (p.m_lowKey < 0) p.m_lowKey = k;
        p.m_highKey = k;
    }
    p.m_rows = rows;
    p.m_complete = complete;
    p.m_timing = std::move(timing);
    p.m_offsets.shrink_to_fit();
    p.m_info.shrink_to_fit();
    p.m_blocks.shrink_to_fit();
    p.m_tracks.shrink_to_fit();
    Picture done = std::move(p);
    // Leaves the builder with an empty picture and its row and reach reset, so nothing of this one
    // carries over.
    m_picture = Picture();
    m_lastRow = -1;
    m_blockReach = 0;
    return done;
}

Picture MakePicture(std::shared_ptr<const smf::NoteGates> gates, PictureTiming timing, std::stop_token stop) {
    if (!gates) return PictureBuilder().Finish(std::move(timing), 0);
    PictureBuilder builder(gates);
    gates->ForEachNote([&](const smf::Note& note) { builder.Add(note); }, 0, INT_MAX, stop);
    // The gates' end may lie after the last note's tick, and has to be in place before Finish
    // measures the open notes.
    builder.SetTrackEnd(0, gates->EndTick());
    return builder.Finish(std::move(timing), gates->Rows(), gates->Complete() && !stop.stop_requested());
}

}  // namespace roll
