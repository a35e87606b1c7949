// tarvok-list's lines of a long track made on threads (cli/StretchLines.h),
// in plain C++: the same bytes, in the same order, and the same state after
// them as the lines made one row after another on the calling thread, over
// stretch boundaries of every kind, with any number of workers, and none
// written when no thread can be had.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cli/LineStyle.h"
#include "cli/Output.h"
#include "cli/StretchLines.h"
#include "hooks/FailurePoints.h"
#include "rows/SavedLine.h"
#include "tests/TrackFixtures.h"

namespace {

using Fields = std::tuple<int, int, int, int, std::string>;

Fields FieldsOf(const smf::RowState& s) { return {s.pos, s.absTime, int{s.decoder.status}, s.decoder.lastKind, s.eventName}; }

// What an Output writes, gathered in a file in memory.
class Written {
public:
    Written() : m_fd(memfd_create("lines", MFD_CLOEXEC)) {}
    ~Written() { close(m_fd); }
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    int fd() const { return m_fd; }
    std::string text() const {
        std::string all;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
            if (n <= 0) return all;
            all.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }

private:
    int m_fd;
};

// A long output, past the size from which pieces grow (Output::
// kLongPieceBytes), comes out whole and in order: lines of every length,
// through Put and through Room and Advance, among them lines longer than a
// piece before and after the pieces grow, and a large text of its own.
TEST(Output, WritesALongListingWhole) {
    std::string expected;
    Written written;
    {
        cli::Output out(written.fd());
        const auto put = [&](const std::string& line, bool room) {
            expected += line;
            if (!room) return out.Put(line);
            char* to = out.Room(line.size());
            std::memcpy(to, line.data(), line.size());
            out.Advance(to + line.size());
        };
        for (int i = 0; expected.size() < (size_t{12} << 20); ++i) {
            std::string line(static_cast<size_t>(i * 7919 % 300), static_cast<char>('a' + i % 26));
            line += '\n';
            put(line, i % 2 == 0);
            if (i == 1000) put(std::string(cli::Output::kPieceBytes * 3, 'x'), true);
            if (i == 30000) put(std::string(cli::Output::kLongPieceBytes + 5, 'y'), false);
            if (i == 50000) {
                const std::string large(cli::Output::kLongPieceBytes * 2, 'z');
                expected += large;
                out.PutLarge(large);
            }
        }
    }
    const std::string text = written.text();
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

// The lines one row after another on this thread, and the state after them.
std::string LinesHere(const smf::TrackBytes& track, const smf::RowState& from, const cli::LineStyle& style,
                      smf::RowState& after) {
    files::LineBatch batch = style.NewBatch();
    smf::TrackRows<smf::ViewTexts> rows(track, 96, from, true);
    rows.Make(
        1 << 30,
        [&](const smf::Row& row) {
            const std::string_view cells[rows::kSavedCells] = {row.position, row.delta, row.name, row.value};
            cli::AppendLine(batch, cells, style);
        },
        [](int, int) {});
    after = rows.State();
    return std::string(batch.View());
}

TEST(StretchLines, AreTheLinesMadeOneRowAfterAnother) {
    // A track that starts under the running status (and name) the state
    // hands over, its data bytes continuing it, then events of every sort.
    std::vector<std::uint8_t> bytes = test::Hex("00 3E 64  00 40 64");
    for (const std::uint8_t b : test::WellFormedTrack(7, 3000)) bytes.push_back(b);
    const smf::TrackBytes track{bytes.data(), static_cast<int>(bytes.size()), 0, static_cast<long long>(bytes.size())};
    smf::RowState from;
    from.decoder.status = 0x90;
    from.decoder.lastKind = 0x90;
    from.eventName = "9nntve";

    cli::LineStyle utf8;
    utf8.encoding = cli::LineEncoding::Utf8;
    utf8.crlf = false;
    for (const cli::LineStyle& style : {cli::LineStyle{}, utf8}) {
        smf::RowState expectedAfter;
        const std::string expected = LinesHere(track, from, style, expectedAfter);
        ASSERT_GT(expected.size(), 10000u);
        struct Shape {
            int rows, ahead;
            unsigned workers;
        };
        // One row a stretch, stretches that end inside runs of running
        // status, one stretch for the whole track; as many stretches ahead
        // as the workers, or fewer.
        for (const Shape shape : {Shape{1, 0, 2}, Shape{7, 0, 1}, Shape{100, 1, 4}, Shape{333, 0, 3}, Shape{100000, 0, 2}}) {
            SCOPED_TRACE(testing::Message() << shape.rows << " rows a stretch, " << shape.workers << " workers");
            Written written;
            std::optional<smf::RowState> after;
            {
                cli::Output out(written.fd());
                after = cli::WriteLinesOnThreads(track, 96, from, style, out, shape.workers, {shape.rows, shape.ahead});
            }
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(FieldsOf(*after), FieldsOf(expectedAfter));
            const std::string text = written.text();
            ASSERT_EQ(text.size(), expected.size());
            EXPECT_TRUE(text == expected);
        }
    }
}

// Without a thread for the walk, or without one for a worker, nothing is
// written and the caller lists the track itself; with one worker of the
// several asked for, the lines are the same.
TEST(StretchLines, TellWhenNoThreadCanBeHad) {
    const std::vector<std::uint8_t> bytes = test::WellFormedTrack(8, 2000);
    const smf::TrackBytes track{bytes.data(), static_cast<int>(bytes.size()), 0, static_cast<long long>(bytes.size())};
    smf::RowState expectedAfter;
    const std::string expected = LinesHere(track, {}, {}, expectedAfter);
    for (const long starts : {0L, 1L, 2L}) {
        SCOPED_TRACE(starts);
        hooks::testing::g_threadStartsBeforeFailure = starts;
        Written written;
        std::optional<smf::RowState> after;
        {
            cli::Output out(written.fd());
            after = cli::WriteLinesOnThreads(track, 96, {}, {}, out, 4, {50, 0});
        }
        hooks::testing::g_threadStartsBeforeFailure = -1;
        if (starts < 2) {
            EXPECT_FALSE(after.has_value());
            EXPECT_EQ(written.text(), "");
        } else {
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(FieldsOf(*after), FieldsOf(expectedAfter));
            EXPECT_TRUE(written.text() == expected);
        }
    }
}

}  // namespace
