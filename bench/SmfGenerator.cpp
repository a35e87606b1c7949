/*
 * Builds Standard MIDI Files in memory from pseudo-random events, for the benchmarks to write out
 * and measure. Each public generator seeds its own Random with a constant, composes a track as
 * plain bytes, and only then wraps it with putChunk, because a chunk states its length ahead of
 * its data. The order of the random draws is part of the result: one draw more or less changes
 * everything drawn after it. The counts in trackEvents include the End of Track event.
 */
#include "bench/SmfGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace bench {
namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // The state steps by an odd constant, so it runs through all 64-bit values before repeating;
    // the shifts and multiplications then scatter neighbouring states. The arithmetic relies on
    // unsigned wrap-around.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1, so n must be at least 1. The remainder's bias is negligible for the small
    // ranges used here.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    // The helpers take Random by reference so that this moves on with every draw; a copy would
    // hand out the same numbers twice.
    std::uint64_t m_state;
};

using Bytes = std::vector<std::uint8_t>;

// Seven bits a byte, highest group first, with the top bit set on every byte but the last. The
// groups come out lowest first, so they are collected in tmp and written backwards: 480 gives 60,
// then 83, and is stored as 83 60. Five bytes hold any 32-bit value, though the file format itself
// allows only four (up to 0FFFFFFF).
void putVarLen(Bytes& out, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
    while (n) out.push_back(tmp[--n]);
}

// Highest byte first; bytes may be at most 4, as a shift by 32 or more is undefined for this type.
void putBe(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length is taken from data as it stands, so a track must be complete, End of Track included,
// before it comes here.
void putChunk(Bytes& file, std::string_view type, const Bytes& data) {
    file.insert(file.end(), type.begin(), type.end());
    putBe(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
}

// Each value goes in as 16 bits, high byte first: a division of 480 becomes 01 E0. The caller must
// append exactly as many MTrk chunks as tracks says.
Bytes header(int format, int tracks, int division) {
    Bytes h;
    putChunk(h, "MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                         static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                         static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    return h;
}

// Writes no delta time; the caller puts that in front. A meta event also cancels running status,
// which a caller that uses it has to track itself.
void putMeta(Bytes& t, std::uint8_t type, const Bytes& data) {
    t.push_back(0xFF);
    t.push_back(type);
    putVarLen(t, static_cast<std::uint32_t>(data.size()));
    t.insert(t.end(), data.begin(), data.end());
}

// Brings its own zero delta, so the four bytes are 00 FF 2F 00 after the last event.
void putEndOfTrack(Bytes& t) {
    t.push_back(0x00);
    putMeta(t, 0x2F, {});
}

// Appends whole words until the length is reached, then cuts the surplus: for length 8, "Piano "
// and "Verse " become "Piano Ve".
Bytes asciiText(Random& rng, int length) {
    static constexpr std::string_view kWords[] = {"Piano ", "Strings ", "Verse ", "Chorus ", "Bass ", "Drums ",
                                                  "Intro ", "Bridge ", "Lead ", "Pad "};
    Bytes s;
    while (static_cast<int>(s.size()) < length) {
        const std::string_view w = kWords[rng.below(10)];
        s.insert(s.end(), w.begin(), w.end());
    }
    s.resize(static_cast<size_t>(length));
    return s;
}

// One track of mixed events.  Channel messages often share their status with
// the one before, so running status is frequent; after a meta or exclusive
// event the status is always written again.
Bytes mixedTrack(Random& rng, long events) {
    Bytes t;
    t.reserve(static_cast<size_t>(events) * 5);
    int status = -1;  // running status in force, -1 after meta and exclusive events
    int channel = 0;
    std::array<std::uint8_t, 16> program{};
    // Leaves the status byte out when kind and channel match the message before. Data is masked to
    // seven bits, since a byte with the top bit set would be read as a new status.
    auto channelMessage = [&](int kind, std::initializer_list<int> data) {
        const int s = kind | channel;
        if (s != status) t.push_back(static_cast<std::uint8_t>(s));
        status = s;
        for (int d : data) t.push_back(static_cast<std::uint8_t>(d & 0x7F));
    };
    // Stops one short because End of Track is the last event counted: 300 events are 299 drawn
    // here plus that one.
    for (long i = 0; i + 1 < events; ++i) {
        // Mostly short deltas, some of two and three bytes.
        const int d = rng.below(100);
        putVarLen(t, d < 40 ? 0 : d < 90 ? static_cast<std::uint32_t>(rng.below(120)) :
                                  d < 99 ? static_cast<std::uint32_t>(rng.below(2000)) :
                                           static_cast<std::uint32_t>(rng.below(40000)));
        // The channel stays for about 16 events on average, which gives running status the chance
        // to occur.
        if (rng.below(16) == 0) channel = rng.below(16);
        // The limits below are cumulative percentages: 60 in 100 are note-ons, the next 4
        // note-offs, and so on. Those up to 89 are channel messages; the remaining 11 in 100 reset
        // the running status.
        const int k = rng.below(100);
        if (k < 60) {
            const int note = 36 + rng.below(48);
            channelMessage(0x90, {note, rng.below(3) == 0 ? 0 : 1 + rng.below(127)});  // note on, or off as velocity 0
        } else if (k < 64) {
            channelMessage(0x80, {36 + rng.below(48), rng.below(128)});
        } else if (k < 76) {
            static constexpr int kControllers[] = {1, 7, 10, 11, 64, 91, 93, 0, 32, 121};
            channelMessage(0xB0, {kControllers[rng.below(10)], rng.below(128)});
        } else if (k < 80) {
            program[static_cast<size_t>(channel)] = static_cast<std::uint8_t>(rng.below(128));
            channelMessage(0xC0, {program[static_cast<size_t>(channel)]});
        } else if (k < 85) {
            // Fourteen bits sent low seven first, so the centre, 8192, is 00 40.
            const int bend = rng.below(16384);
            channelMessage(0xE0, {bend & 0x7F, bend >> 7});
        } else if (k < 87) {
            channelMessage(0xD0, {rng.below(128)});
        } else if (k < 89) {
            channelMessage(0xA0, {36 + rng.below(48), rng.below(128)});
        } else if (k < 92) {
            // A short exclusive message (F0 ... F7), now and then a packet of F7.
            const int n = 4 + rng.below(16);
            t.push_back(rng.below(8) == 0 ? 0xF7 : 0xF0);
            // The length n covers the closing F7 too, hence n - 1 random bytes in the loop. They
            // stay below 80, so none of them can look like the end of the message.
            putVarLen(t, static_cast<std::uint32_t>(n));
            for (int j = 0; j + 1 < n; ++j) t.push_back(static_cast<std::uint8_t>(rng.below(128)));
            t.push_back(0xF7);
            status = -1;
        } else if (k < 96) {
            static constexpr std::uint8_t kTextTypes[] = {0x01, 0x03, 0x06, 0x01};
            putMeta(t, kTextTypes[rng.below(4)], asciiText(rng, 4 + rng.below(28)));
            status = -1;
        } else if (k < 98) {
            // Microseconds per quarter note in three bytes, 300000 to 699999, or about 200 down to
            // 86 beats a minute.
            const std::uint32_t tempo = 300000 + static_cast<std::uint32_t>(rng.below(400000));
            putMeta(t, 0x51, {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                              static_cast<std::uint8_t>(tempo)});
            status = -1;
        } else if (k < 99) {
            // Either a time signature of 2/4 to 6/4 (the denominator is stored as a power of two)
            // or a key signature, whose -7 to 7 is stored in two's complement: -3 becomes FD.
            if (rng.below(2))
                putMeta(t, 0x58, {static_cast<std::uint8_t>(2 + rng.below(5)), 2, 24, 8});
            else
                putMeta(t, 0x59, {static_cast<std::uint8_t>(rng.below(15) - 7), static_cast<std::uint8_t>(rng.below(2))});
            status = -1;
        } else {
            Bytes data;
            for (int j = 0, n = 3 + rng.below(8); j < n; ++j) data.push_back(static_cast<std::uint8_t>(rng.below(128)));
            putMeta(t, 0x7F, data);
            status = -1;
        }
    }
    putEndOfTrack(t);
    return t;
}

}  // namespace

GeneratedSmf MixedTrack(long events) {
    Random rng(0x5EED0001);
    GeneratedSmf g;
    g.name = "mixed-" + std::to_string(events) + ".mid";
    g.description = "1 track, " + std::to_string(events) + " mixed events";
    g.bytes = header(0, 1, 480);
    putChunk(g.bytes, "MTrk", mixedTrack(rng, events));
    g.trackEvents = {events};
    return g;
}

// One Random runs on through all the tracks, so they differ in content though they share an event
// count.
GeneratedSmf ManyTracks(int tracks, long eventsPerTrack) {
    Random rng(0x5EED0002);
    GeneratedSmf g;
    g.name = "tracks-" + std::to_string(tracks) + "x" + std::to_string(eventsPerTrack) + ".mid";
    g.description = std::to_string(tracks) + " tracks of " + std::to_string(eventsPerTrack) + " events";
    g.bytes = header(1, tracks, 480);
    for (int i = 0; i < tracks; ++i) {
        putChunk(g.bytes, "MTrk", mixedTrack(rng, eventsPerTrack));
        g.trackEvents.push_back(eventsPerTrack);
    }
    return g;
}

GeneratedSmf Lyrics(long lyrics) {
    // Shift-JIS syllables, among them some whose second byte is 5C ("ソ", "表").
    static const std::vector<Bytes> kSyllables = {
        {0x82, 0xA0}, {0x82, 0xA2}, {0x82, 0xA4}, {0x82, 0xB3}, {0x82, 0xAD}, {0x82, 0xE7},
        {0x83, 0x5C}, {0x95, 0x5C}, {0x8D, 0xF7}, {0x82, 0xF1}, {0x82, 0xCC}, {0x82, 0xC6},
    };
    Random rng(0x5EED0003);
    Bytes t;
    for (long i = 0; i < lyrics; ++i) {
        Bytes text;
        for (int j = 0, n = 1 + rng.below(4); j < n; ++j) {
            const Bytes& s = kSyllables[static_cast<size_t>(rng.below(static_cast<int>(kSyllables.size())))];
            text.insert(text.end(), s.begin(), s.end());
        }
        if (rng.below(8) == 0) text.push_back(' ');
        t.push_back(0x00);
        putMeta(t, 0x05, text);
        const int note = 55 + rng.below(20);
        // The lyric before it ended any running status, so 90 must be written out here; the
        // release below can then do without it.
        t.insert(t.end(), {0x00, 0x90, static_cast<std::uint8_t>(note), 0x64});
        putVarLen(t, 120 + static_cast<std::uint32_t>(rng.below(360)));
        t.insert(t.end(), {static_cast<std::uint8_t>(note), 0x00});  // running status
    }
    putEndOfTrack(t);
    GeneratedSmf g;
    g.name = "lyrics-" + std::to_string(lyrics) + ".mid";
    g.description = std::to_string(lyrics) + " Shift-JIS lyrics with notes";
    g.bytes = header(0, 1, 480);
    putChunk(g.bytes, "MTrk", t);
    // Each lyric makes three events (text, note on, note off), and End of Track adds one: 20,000
    // lyrics are 60,001 events.
    g.trackEvents = {lyrics * 3 + 1};
    return g;
}

// dataBytes counts the closing F7 and must be at least 1, as that byte is written in any case. For
// 1 << 20 the length is stored as C0 80 00, followed by 1,048,575 random bytes and F7.
GeneratedSmf BigExclusive(long dataBytes) {
    Random rng(0x5EED0004);
    Bytes t = {0x00, 0xF0};
    putVarLen(t, static_cast<std::uint32_t>(dataBytes));
    for (long i = 0; i + 1 < dataBytes; ++i) t.push_back(static_cast<std::uint8_t>(rng.below(128)));
    t.push_back(0xF7);
    putEndOfTrack(t);
    GeneratedSmf g;
    g.name = "sysex-" + std::to_string(dataBytes) + ".mid";
    g.description = "one exclusive event of " + std::to_string(dataBytes) + " bytes";
    g.bytes = header(0, 1, 480);
    putChunk(g.bytes, "MTrk", t);
    g.trackEvents = {2};
    return g;
}

std::vector<GeneratedSmf> RealShapedSet(int files) {
    // Sizes from 4 KB to 90 KB, evenly spread on a log scale (their median
    // is sqrt(4 x 90) = 19 KB); tracks from 5 to 400, half the files 15 or
    // fewer (5 x 80^(v^2) for v evenly spread), paired at random.  A file of
    // many tracks keeps a few events a track, as real ones do.
    Random rng(0x5EED0005);
    std::vector<int> trackCounts;
    for (int j = 0; j < files; ++j) {
        // A single file takes the middle value, which avoids dividing zero by zero and gives 15
        // tracks.
        const double v = files > 1 ? static_cast<double>(j) / (files - 1) : 0.5;
        trackCounts.push_back(static_cast<int>(5.0 * std::pow(80.0, v * v) + 0.5));
    }
    // Shuffles the counts, which were made in rising order; without this the smallest files would
    // always have the fewest tracks.
    for (int j = files - 1; j > 0; --j) std::swap(trackCounts[static_cast<size_t>(j)], trackCounts[static_cast<size_t>(rng.below(j + 1))]);
    std::vector<GeneratedSmf> set;
    for (int i = 0; i < files; ++i) {
        const double u = (i + 0.5) / files;
        const double bytes = 4000.0 * std::pow(22.5, u);
        const int tracks = trackCounts[static_cast<size_t>(i)];
        // About 4.6 bytes an event in a short mixed track; the first track
        // (tempo, names) is short, the others share the rest unevenly.
        const long events = std::max(4L * tracks, static_cast<long>(bytes / 4.6));
        std::vector<double> weights(static_cast<size_t>(tracks));
        double total = 0;
        // Weights run from 0.3 to just under 1.3, so no track gets more than about four times the
        // share of another.
        for (double& w : weights) total += (w = 0.3 + rng.below(1000) / 1000.0);
        GeneratedSmf g;
        char name[64];
        std::snprintf(name, sizeof name, "shaped-%03d-%dt.mid", i + 1, tracks);
        g.name = name;
        g.description = std::to_string(tracks) + " tracks shaped like a real file";
        g.bytes = header(1, tracks, 480);
        for (int k = 0; k < tracks; ++k) {
            // The minimum of 3 can outweigh the share: 400 tracks in a 4 KB file get 1600 events
            // in all, and a weight of 0.3 would earn only 1 or 2. Rounding and this minimum make
            // the sum differ from events, so n itself is recorded.
            const long n = k == 0 ? 10 : std::max(3L, static_cast<long>(events * weights[static_cast<size_t>(k)] / total));
            putChunk(g.bytes, "MTrk", mixedTrack(rng, n));
            g.trackEvents.push_back(n);
        }
        set.push_back(std::move(g));
    }
    return set;
}

// Every generator starts from its own seed, so entries can be added or removed without changing
// the bytes of the others.
std::vector<GeneratedSmf> StandardSet() {
    std::vector<GeneratedSmf> set;
    set.push_back(MixedTrack(1'000'000));
    set.push_back(ManyTracks(16, 100'000));
    set.push_back(Lyrics(20'000));
    set.push_back(BigExclusive(1 << 20));
    // Files shaped like the ones people have: many short tracks.  The first
    // is the largest of a set of 206 real files (380 tracks of about 50
    // events); the second a typical song (a dozen parts of a few hundred).
    set.push_back(ManyTracks(380, 50));
    set.push_back(ManyTracks(12, 300));
    return set;
}

}  // namespace bench
