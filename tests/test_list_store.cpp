// The row store on its own: texts kept whole and deduplicated, rows that
// memory runs out for, and lists of many pages.

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "hooks/FailurePoints.h"
#include "rows/ListStore.h"

namespace {

TEST(ListStore, KeepsEveryTextWhole) {
    ListStore store;
    store.setColumnCount(4);
    const std::string longText(100000, 'x');
    const std::string blockFiller(5000, 'y');
    for (int r = 0; r < 3000; ++r) {
        ASSERT_EQ(store.insertRow(r), r);
        store.setCell(r, 0, std::to_string(r));
        store.setCell(r, 1, "9nntve:\xc9\xb0\xc4on");  // repeats: stored once
        store.setCell(r, 2, r % 1000 == 7 ? std::string_view(longText) : std::string_view(blockFiller).substr(0, static_cast<size_t>(r)));
    }
    for (int r = 0; r < 3000; ++r) {
        ASSERT_EQ(store.cell(r, 0), std::to_string(r));
        ASSERT_EQ(store.cell(r, 1), "9nntve:\xc9\xb0\xc4on");
        ASSERT_EQ(store.cell(r, 2), r % 1000 == 7 ? std::string_view(longText) : std::string_view(blockFiller).substr(0, static_cast<size_t>(r)));
        ASSERT_EQ(store.cell(r, 3), "");
    }
    // Out of range reads are empty, writes ignored.
    EXPECT_EQ(store.cell(3000, 0), "");
    EXPECT_EQ(store.cell(0, 4), "");
    EXPECT_EQ(store.cell(-1, 0), "");
    store.setCell(5000, 0, "z");
    // A row inserted in front moves the others down.
    store.insertRow(0);
    store.setCell(0, 0, "first");
    EXPECT_EQ(store.cell(0, 0), "first");
    EXPECT_EQ(store.cell(1, 0), "0");
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
}

// An allocation that fails while a row is appended (memory running out in
// the middle of a listing) leaves the rows as they were: no row with cells
// that were never stored, and the next rows go where they belong.
TEST(ListStore, ARowThatCannotBeStoredIsNotCounted) {
    const std::string big(5000, 'b');  // each text needs a block of its own
    for (const int start : {0, 4095, 4096, 100}) {
        SCOPED_TRACE(start);
        ListStore store;
        store.setColumnCount(4);
        for (int r = 0; r < start; ++r) store.appendRow({std::to_string(r), "x", "y", "z"});
        // Refused at the first allocation the row asks for, then the second,
        // and so on, until it is stored whole.
        for (int granted = 0;; ++granted) {
            ASSERT_LT(granted, 8);
            hooks::testing::g_allocationsBeforeFailure = granted;
            bool stored = true;
            try {
                store.appendRow({std::to_string(start), big + "1", big + "2", big + "3"});
            } catch (const std::bad_alloc&) {
                stored = false;
            }
            hooks::testing::g_allocationsBeforeFailure = -1;
            if (stored) break;
            EXPECT_EQ(store.rowCount(), start) << granted;
        }
        store.appendRow({"next", "a", "b", "c"});
        ASSERT_EQ(store.rowCount(), start + 2);
        EXPECT_EQ(store.cell(start, 0), std::to_string(start));
        EXPECT_EQ(store.cell(start, 3), big + "3");
        EXPECT_EQ(store.cell(start + 1, 0), "next");
        if (start > 0) {
            EXPECT_EQ(store.cell(start - 1, 0), std::to_string(start - 1));
        }
    }
}

// Rows appended whole keep texts that differ from the cell above, or from a
// text seen before, in one byte only: at every place, for every length the
// store dedups and around it, also after the store was emptied.
TEST(ListStore, AppendedRowsKeepNearlyEqualTexts) {
    ListStore store;
    store.setColumnCount(3);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::array<std::string, 3>> rows;
        for (size_t n = 0; n <= 40; ++n) {
            const std::string base(n, 'a');
            for (size_t at = 0; at < n; ++at) {
                std::string changed = base;
                changed[at] = 'b';
                rows.push_back({base, changed, std::to_string(n)});
                rows.push_back({changed, base, std::to_string(at)});
                rows.push_back({changed, changed, base});
            }
            rows.push_back({base, base, base});
        }
        for (const auto& r : rows) store.appendRow({r[0], r[1], r[2]});
        store.appendRow({"only one"});
        store.appendRow({"one", "two", "three", "four"});
        ASSERT_EQ(store.rowCount(), static_cast<int>(rows.size()) + 2);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(store.cell(static_cast<int>(i), c), rows[i][static_cast<size_t>(c)]) << i;
        const int last = store.rowCount() - 1;
        EXPECT_EQ(store.cell(last - 1, 0), "only one");
        EXPECT_EQ(store.cell(last - 1, 1), "");
        EXPECT_EQ(store.cell(last, 2), "three");
        store.clear();
    }
}

// A list that grows past a few pages gets its memory made ready ahead on a
// thread of its own: the rows are the same, also when it is emptied and
// filled again, with another number of columns, and once more after that.
TEST(ListStore, KeepsTheRowsOfALargeList) {
    ListStore store;
    for (const int columns : {4, 2, 4}) {
        store.setColumnCount(columns);
        constexpr int kRows = 150000;  // dozens of pages, hundreds of arena texts per block
        const auto text = [](int row, int column) {
            return std::to_string(row * 7 + column) + (row % 3 ? "" : "-a longer text of the arena");
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (int r = 0; r < kRows; ++r) store.appendRow({text(r, 0), text(r, 1), text(r, 2), text(r, 3)});
            ASSERT_EQ(store.rowCount(), kRows);
            for (int r = 0; r < kRows; r += 1 + r % 7)
                for (int c = 0; c < columns; ++c) ASSERT_EQ(store.cell(r, c), text(r, c)) << r << "," << c;
            store.clear();
        }
    }
}

}  // namespace
