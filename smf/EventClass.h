#pragma once
// The classes of events a filter of the listing shows or hides, and a row's
// class with its channel in one byte, so that a listing of millions of rows
// keeps one byte a row for its filter.

#include <array>
#include <cstdint>

namespace smf {

enum class EventClass : std::uint8_t {
    Notes,            // note-on and note-off (a note-on of velocity 0 too)
    PolyPressure,     // polyphonic aftertouch
    Controllers,      // control changes, channel mode messages among them
    Programs,         // program changes
    ChannelPressure,  // channel aftertouch
    PitchBend,
    SysEx,            // F0 and F7 events
    Texts,            // FF 01..0F: texts, names, lyrics, markers, cue points, ...
    TempoMeterKey,    // tempo, time signature, key signature
    OtherMeta,        // sequence number, channel prefix, port, end of track,
                      // SMPTE offset, sequencer-specific data
    // System common and real-time messages (F1, F2, F3, F6, F8, FA..FE): a
    // class of their own, since they are neither channel messages nor meta
    // events, nor broken ones: the listing names them, players skip them.
    System,
    BrokenOrUnknown,  // rows whose bytes say nothing known, or can't be read as they should
};
constexpr int kEventClasses = 12;

// A row's class and, for a channel message, its channel: the class in the
// high four bits, the channel less one in the low four (0 for the other
// classes).
struct RowClass {
    std::uint8_t bits = static_cast<std::uint8_t>(EventClass::BrokenOrUnknown) << 4;

    static constexpr RowClass Of(EventClass c, int channel = 0) {
        return {static_cast<std::uint8_t>((static_cast<unsigned>(c) << 4) | (channel > 0 ? (channel - 1) & 0x0F : 0))};
    }
    constexpr EventClass Class() const { return static_cast<EventClass>(bits >> 4); }
    constexpr bool HasChannel() const { return Class() <= EventClass::PitchBend; }
    // 1..16 for channel messages, 0 otherwise.
    constexpr int Channel() const { return HasChannel() ? (bits & 0x0F) + 1 : 0; }
};

// What a filter shows: classes and channels (channels hide channel messages
// only).  Shows() is one load a row: a filter change over a million rows
// costs a pass over a million bytes.
class RowFilter {
public:
    constexpr RowFilter() { Set(kAllClasses, kAllChannels); }
    constexpr RowFilter(std::uint16_t classes, std::uint16_t channels) { Set(classes, channels); }

    static constexpr std::uint16_t kAllClasses = (1u << kEventClasses) - 1;
    static constexpr std::uint16_t kAllChannels = 0xFFFF;
    static constexpr std::uint16_t ClassBit(EventClass c) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(c)); }
    static constexpr std::uint16_t ChannelBit(int channel) { return static_cast<std::uint16_t>(1u << (channel - 1)); }

    // classes: a bit for each EventClass; channels: bit c - 1 for channel c.
    constexpr void Set(std::uint16_t classes, std::uint16_t channels) {
        m_classes = classes & kAllClasses;
        m_channels = channels;
        for (unsigned b = 0; b < 256; ++b) {
            const RowClass row{static_cast<std::uint8_t>(b)};
            const bool classShown = (b >> 4) < kEventClasses && ((m_classes >> (b >> 4)) & 1u);
            m_shown[b] = classShown && (!row.HasChannel() || ((m_channels >> (b & 0x0F)) & 1u));
        }
    }
    constexpr bool Shows(RowClass row) const { return m_shown[row.bits]; }
    // Whether every row is shown.
    constexpr bool ShowsAll() const { return m_classes == kAllClasses && m_channels == kAllChannels; }
    constexpr std::uint16_t Classes() const { return m_classes; }
    constexpr std::uint16_t Channels() const { return m_channels; }

private:
    std::uint16_t m_classes = 0;
    std::uint16_t m_channels = 0;
    std::array<bool, 256> m_shown{};
};

}  // namespace smf
