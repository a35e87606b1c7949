#pragma once
// Bytes for the tests, in plain C++: hex dumps, and the track data of long
// listings.

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace test {

// Bytes from a hex dump: "4d 54 68 64  # MThd" -> 4D 54 68 64.  Anything
// after '#' on a line is a comment; blanks are ignored.
inline std::vector<std::uint8_t> Hex(std::string_view dump) {
    std::vector<std::uint8_t> out;
    int nibble = -1;
    bool comment = false;
    for (const char c : dump) {
        if (c == '\n') comment = false;
        if (comment) continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

// A well-formed track of count events and its end-of-track event, from a
// fixed seed, as real songs have them: delta times of every length (many 0,
// most short, some of two to four bytes), long runs under running status
// (system common messages F1 and F3 start runs of their own), meta events
// (texts, tempo, unknown types, known types of a wrong length) and exclusive
// events (F0 and F7, some longer than a hundred bytes).  A meta, exclusive or
// real-time event ends a run, as the listing reads them.  Every event is whole, so the
// listing reads all count + 1 of them: a track of n events crosses every
// boundary of stretches of rows up to n.
inline std::vector<std::uint8_t> WellFormedTrack(unsigned seed, int count) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::uint8_t> t;
    const auto put = [&](int b) { t.push_back(static_cast<std::uint8_t>(b)); };
    const auto varLen = [&](std::uint32_t value) {
        std::uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value);
        while (n > 1) put(groups[--n] | 0x80);
        put(groups[0]);
    };
    const auto data = [&](int n) {
        for (int i = 0; i < n; ++i) put(pick(128));
    };
    int dataBytes = 0;  // of the message running status continues; 0: none
    for (int i = 0; i < count; ++i) {
        const int d = pick(16);
        varLen(d < 6 ? 0 : d < 14 ? static_cast<std::uint32_t>(pick(960)) : static_cast<std::uint32_t>(pick(1 << 27)));
        const int kind = pick(40);
        if (kind < 20 && dataBytes > 0) {
            data(dataBytes);  // running status
        } else if (kind < 30) {
            const int status = 0x80 + 0x10 * pick(7) + pick(16);
            put(status);
            dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            data(dataBytes);
        } else if (kind < 33) {
            static constexpr int kTypes[] = {0x01, 0x03, 0x05, 0x06, 0x21, 0x51, 0x58, 0x59, 0x7F, 0x09};
            const int type = kTypes[pick(static_cast<int>(std::size(kTypes)))];
            const int length = type == 0x51 ? 3 : type == 0x58 ? (pick(4) ? 4 : 5) : type == 0x59 ? 2 : pick(24);
            put(0xFF);
            put(type);
            varLen(static_cast<std::uint32_t>(length));
            for (int b = 0; b < length; ++b) put(0x20 + pick(0x5F));
            dataBytes = 0;
        } else if (kind < 35) {
            put(pick(3) ? 0xF0 : 0xF7);
            const int length = pick(8) ? pick(20) : 100 + pick(200);
            varLen(static_cast<std::uint32_t>(length));
            data(length);
            dataBytes = 0;
        } else if (kind < 37) {
            const int status = pick(2) ? 0xF1 : 0xF3;  // one data byte, continued by running status
            put(status);
            data(1);
            dataBytes = 1;
        } else {
            put(0xF8 + pick(2) * 2);  // real-time: ends running status
            dataBytes = 0;
        }
    }
    for (const int b : {0x00, 0xFF, 0x2F, 0x00}) put(b);
    return t;
}

}  // namespace test
