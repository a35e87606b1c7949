// The window layer: texts, list rows and their view, files, message maps,
// dialog units.

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/ChunkSupply.h"
#include "platform/Cp932.h"
#include "platform/DialogBuilder.h"
#include "platform/ListModel.h"
#include "platform/Platform.h"
#include "platform/ReportView.h"
#include "tests/TestSupport.h"

namespace {

TEST(Cp932, DecodesAndNeverFails) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"ASCII", "FF2F00:End of Track", "FF2F00:End of Track"},
        {"half-width katakana", "\xc9\xb0\xc4on", "ﾉｰﾄon"},
        {"kanji with 5C second byte", "\x95\xaa\x89\xf0\x94\x5c", "分解能"},
        {"lone lead byte at the end", "ab\x82", "ab\xEF\xBF\xBD"},
        {"undefined single bytes", "\x80\xa0\xfd", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lead byte before a non-trail byte", "\x82\x0a", "\xEF\xBF\xBD\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932ToUnicode(c.bytes), QString::fromUtf8(c.utf8));
    }
    EXPECT_EQ(UnicodeToCp932(QString::fromUtf8("分解能é")), std::string("\x95\xaa\x89\xf0\x94\x5c?"));
    // Every byte pair decodes without trouble.
    std::string all;
    for (int b = 0; b < 256; ++b)
        for (int c = 1; c < 256; ++c) all += {static_cast<char>(b), static_cast<char>(c)};
    EXPECT_FALSE(Cp932ToUnicode(all).isEmpty());
}

TEST(FileDialogFilter, ParsesPairsAndPatterns) {
    using Filters = std::vector<CFileDialog::Filter>;
    EXPECT_EQ(CFileDialog::ParseFilter("A (*.X;*.Y)|*.X;*.Y|All|*.*||"), (Filters{{"A (*.X;*.Y)", "*.X;*.Y"}, {"All", "*.*"}}));
    EXPECT_EQ(CFileDialog::ParseFilter("Only|*.a|"), (Filters{{"Only", "*.a"}}));
    EXPECT_EQ(CFileDialog::ParseFilter(nullptr), Filters{});
    EXPECT_EQ(CFileDialog::SplitPatterns("*.RMI;*.MID"), (std::vector<std::string>{"*.RMI", "*.MID"}));
    EXPECT_EQ(CFileDialog::SplitPatterns("*.*"), (std::vector<std::string>{"*.*"}));
}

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

// Chunks come from the supply whether or not it has one ready, each of the
// size asked for and written to in full by its taker; a supply taken from
// faster than it makes chunks, and one ended while it makes one, are fine.
TEST(ChunkSupply, HandsOutChunksReadyOrNew) {
    for (const size_t ahead : {size_t{0}, size_t{1}, size_t{4}}) {
        ChunkSupply<std::uint64_t> supply(100000, ahead);
        std::vector<std::unique_ptr<std::uint64_t[]>> taken;
        for (int i = 0; i < 50; ++i) {
            taken.push_back(supply.take());
            ASSERT_NE(taken.back(), nullptr);
            std::fill_n(taken.back().get(), supply.count(), static_cast<std::uint64_t>(i));
        }
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i][0], i);
            EXPECT_EQ(taken[i][supply.count() - 1], i);
        }
    }
    ChunkSupply<char> ended(size_t{1} << 24, 2);
}

// The view learns of appended rows in one batch when events are handled.
TEST(ListCtrl, TellsTheViewInBatches) {
    ReportView view;
    CListCtrl list;
    list.Attach(&view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<char*>("A");
    col.cx = 50;
    list.InsertColumn(0, &col);
    col.fmt = LVCFMT_RIGHT;
    col.pszText = const_cast<char*>("B");
    list.InsertColumn(1, &col);
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);

    LV_ITEM item;
    item.mask = LVIF_TEXT;
    char text[16];
    for (int r = 0; r < 1000; ++r) {
        item.iItem = r;
        item.iSubItem = 0;
        std::snprintf(text, sizeof text, "%d", r);
        item.pszText = text;
        ASSERT_EQ(list.InsertItem(&item), r);
        item.iSubItem = 1;
        item.pszText = const_cast<char*>("\x83\x65");  // テ
        ASSERT_TRUE(list.SetItem(&item));
    }
    EXPECT_EQ(list.GetItemCount(), 1000);
    EXPECT_EQ(view.model()->rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(view.model()->index(999, 0).data().toString(), QStringLiteral("999"));
    EXPECT_EQ(view.model()->index(5, 1).data().toString(), QString::fromUtf8("テ"));
    EXPECT_EQ(list.GetItemText(42, 0), CString("42"));
    EXPECT_EQ(view.model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    // Setting a shown cell updates the view; out-of-range items are refused.
    item.iItem = 3;
    item.iSubItem = 0;
    item.pszText = const_cast<char*>("x");
    list.SetItem(&item);
    EXPECT_EQ(view.model()->index(3, 0).data().toString(), QStringLiteral("x"));
    item.iItem = 1000;
    EXPECT_FALSE(list.SetItem(&item));
    item.iItem = 0;
    item.iSubItem = 2;
    EXPECT_FALSE(list.SetItem(&item));

    list.DeleteAllItems();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.Detach();
}

// The list's view over a million rows: the scroll range counts rows, keys
// and clicks move and select the current row, and a paint asks only for the
// cells of the rows it shows.
TEST(ReportView, ShowsScrollsAndSelectsAMillionRows) {
    ReportView view;
    CListCtrl list;
    list.Attach(&view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 70;
    col.pszText = const_cast<char*>("A");
    list.InsertColumn(0, &col);
    col.pszText = const_cast<char*>("B");
    list.InsertColumn(1, &col);
    constexpr int kRows = 1000000;
    for (int r = 0; r < kRows; ++r) list.AppendRow({std::to_string(r), "x"});
    list.Flush();
    view.resize(200, 200);
    view.show();
    QCoreApplication::processEvents();
    auto* model = qobject_cast<ListModel*>(view.model());
    ASSERT_NE(model, nullptr);
    const int shown = view.viewport()->height() / view.rowHeight();
    ASSERT_GT(shown, 3);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), kRows - shown);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 70);
    EXPECT_EQ(view.horizontalHeader()->geometry().bottom() + 1, view.viewport()->geometry().top());

    const auto rowAt = [&](int visibleRow) {
        return view.indexAt(QPoint(5, visibleRow * view.rowHeight() + view.rowHeight() / 2));
    };
    const auto selected = [&] {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentIndex().row(), kRows - 1);
    EXPECT_EQ(selected(), kRows - 1);
    EXPECT_EQ(view.firstVisibleRow(), kRows - shown);
    EXPECT_EQ(rowAt(shown - 1).data().toString(), QString::number(kRows - 1));

    const size_t asked = model->dataRequests();
    view.viewport()->repaint();
    EXPECT_GT(model->dataRequests(), asked);
    EXPECT_LE(model->dataRequests() - asked, static_cast<size_t>(2 * (shown + 1)));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 2 * view.rowHeight() + 1));
    EXPECT_EQ(selected(), kRows - shown + 2);
    EXPECT_EQ(view.visualRect(view.currentIndex()).top(), 2 * view.rowHeight());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(selected(), kRows - shown + 1);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(selected(), kRows - 2 * shown + 1);
    EXPECT_EQ(view.firstVisibleRow(), kRows - 2 * shown + 1);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(view.firstVisibleRow(), 0);
    // Below the last row and beside the last column there is no cell.
    EXPECT_FALSE(view.indexAt(QPoint(150, 5)).isValid());

    // Emptied, the list has nothing to scroll or paint.
    list.DeleteAllItems();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(rowAt(0).isValid());
    view.viewport()->repaint();
    list.Detach();
}

// The view lays its scroll bars out itself: the vertical bar comes when the
// rows outgrow the viewport and goes when the list is emptied, the viewport
// and the header follow, and emptying and refilling the list within one pass
// paints the rows and nothing else (neither bar, nor the header).
TEST(ReportView, ScrollBarComesAndGoesWithTheRows) {
    QWidget window;
    auto* view = new ReportView(&window);
    CListCtrl list;
    list.Attach(view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 90;
    col.pszText = const_cast<char*>("A");
    list.InsertColumn(0, &col);
    view->setGeometry(0, 0, 200, 150);
    window.resize(200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar* bar = view->verticalScrollBar();
    const auto fill = [&](int rows) {
        list.DeleteAllItems();
        for (int r = 0; r < rows; ++r) list.AppendRow({std::to_string(r)});
        list.Flush();
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const auto laidOut = [&] {
        EXPECT_EQ(view->horizontalHeader()->geometry().bottom() + 1, view->viewport()->geometry().top());
        EXPECT_EQ(view->horizontalHeader()->width(), view->viewport()->width());
    };
    fill(3);
    settle();
    EXPECT_FALSE(bar->isVisible());
    laidOut();
    const int wide = view->viewport()->width();
    fill(100);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LT(view->viewport()->width(), wide);
    EXPECT_EQ(bar->maximum(), 100 - view->viewport()->height() / view->rowHeight());
    laidOut();

    struct Paints : QObject {
        std::map<QObject*, int> of;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++of[o];
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    fill(100);
    settle();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paints.of[view->viewport()], 1);
    EXPECT_EQ(paints.of[bar], 0);
    EXPECT_EQ(paints.of[view->horizontalHeader()->viewport()], 0);

    fill(0);
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(view->viewport()->width(), wide);
    laidOut();
    list.Detach();
}

// A focused control disabled and enabled again keeps its window's focus, as
// in the classic API (Qt would pass it on to the next control); one that
// another control took the focus from meanwhile doesn't take it back.
TEST(Window, DisabledControlKeepsTheFocus) {
    QWidget window;
    auto* first = new QPushButton("1", &window);
    auto* second = new QPushButton("2", &window);
    second->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CWnd button;
    button.Attach(first);
    first->setFocus();
    button.EnableWindow(FALSE);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), second);
    button.EnableWindow(TRUE);
    EXPECT_EQ(QApplication::focusWidget(), first);

    button.EnableWindow(FALSE);
    second->setFocus();
    button.EnableWindow(TRUE);
    EXPECT_EQ(QApplication::focusWidget(), second);
    button.Detach();
}

class SafeFile : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path(const char* name) const { return (dir.path() / name).string(); }
    bool save(const std::string& target, const char* text) {
        CStdioFile f;
        if (!f.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText | CFile::modeReplaceOnClose))
            return false;
        f.WriteString(text);
        return f.Close();
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    }
};

// Text mode writes each line feed as CR LF, wherever it stands in the texts
// and however the texts are split; binary mode writes the bytes as they are.
// Texts of every short length, texts of line feeds only, and texts too long
// for the buffer, over enough lines to flush it many times.
TEST_F(SafeFile, WriteStringsWritesLineFeedsAsCrLf) {
    std::vector<std::string> texts;
    for (size_t n = 0; n <= 40; ++n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (i * 7 + n) % 26);
        texts.push_back(text);
        if (n > 0) {
            text[n / 2] = '\n';
            texts.push_back(text);
            text[0] = '\n';
            texts.push_back(text);
        }
    }
    texts.push_back("\n\n\n");
    texts.push_back(std::string(300000, '\n'));
    texts.push_back(std::string(150000, 'x') + "\n" + std::string(150000, 'y'));

    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string target = path(text ? "text.txt" : "binary.txt");
        std::string expected;
        const auto add = [&](std::string_view piece) {
            for (const char c : piece) {
                if (text && c == '\n') expected += '\r';
                expected += c;
            }
        };
        CStdioFile f;
        ASSERT_TRUE(f.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite |
                                                (text ? CFile::typeText : CFile::typeBinary) | CFile::modeReplaceOnClose));
        for (int round = 0; round < 40; ++round) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const std::string& a = texts[i];
                const std::string& b = texts[(i * 13 + static_cast<size_t>(round)) % texts.size()];
                if (round % 2 == 0) {
                    f.WriteStrings({a, "  ", b, "\n"});
                    add(a), add("  "), add(b), add("\n");
                } else {
                    f.WriteString(a.data(), a.size());
                    add(a);
                }
            }
        }
        ASSERT_TRUE(f.Close());
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), [](BYTE x, char y) { return x == static_cast<BYTE>(y); }));
    }
}

// Blocks made on several threads reach the file in order, as the same lines
// written one by one would: for no items, for a part of one block, for
// exactly one and for many blocks (more than the blocks held at once), after
// text already in the file's buffer.  A block that can't be made fails the
// file, and the file it was to replace stays as it was.
TEST_F(SafeFile, WriteBlocksWritesTheBlocksInOrder) {
    const auto line = [](size_t item) { return std::to_string(item) + (item % 5 == 0 ? "\nx" : "") + "  y\n"; };
    const auto crlf = [](std::string s) {
        for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 2)) s.insert(at, 1, '\r');
        return s;
    };
    const std::string target = path("blocks.txt");
    for (const size_t count : {size_t{0}, size_t{5}, size_t{7}, size_t{70000}}) {
        SCOPED_TRACE(count);
        CStdioFile f;
        ASSERT_TRUE(f.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText | CFile::modeReplaceOnClose));
        f.WriteString("head\n");
        f.WriteBlocks(count, 7, [&](size_t first, size_t end, TextBlock& block) {
            for (size_t i = first; i < end; ++i) block.Append({line(i)});
        });
        f.WriteString("tail");
        ASSERT_TRUE(f.Close());
        std::string expected = "head\n";
        for (size_t i = 0; i < count; ++i) expected += line(i);
        expected = crlf(expected + "tail");
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }

    for (const size_t failing : {size_t{0}, size_t{3}, size_t{9999}}) {
        SCOPED_TRACE(failing);
        CStdioFile f;
        ASSERT_TRUE(f.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText | CFile::modeReplaceOnClose));
        f.WriteBlocks(70000, 7, [&](size_t first, size_t, TextBlock& block) {
            if (first / 7 == failing) throw std::bad_alloc();
            block.Append({"z\n"});
        });
        EXPECT_FALSE(f.Close());
        const std::vector<BYTE> bytes = test::ReadFile(target);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, 4), "head");
        EXPECT_EQ(entries(), 1u);
    }

    // A device that takes nothing fails the file.
    CStdioFile full;
    ASSERT_TRUE(full.Open("/dev/full", CFile::modeCreate | CFile::modeWrite | CFile::typeText | CFile::modeReplaceOnClose));
    full.WriteBlocks(70000, 7, [](size_t, size_t, TextBlock& block) { block.Append({"z\n"}); });
    EXPECT_FALSE(full.Close());
}

TEST_F(SafeFile, ReplacesOnlyWhenComplete) {
    const std::string target = path("out.txt");
    ASSERT_TRUE(save(target, "a\nb\n"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("61 0d 0a 62 0d 0a"));
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(save(target, "c"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode
    EXPECT_EQ(entries(), 1u);             // no temporary file left behind

    // A write that fails leaves the old file as it was.
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::modeReplaceOnClose));
        f.WriteString("partial");
        f.Abort();
    }
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    EXPECT_EQ(entries(), 1u);

    // A device is written directly and is never replaced.
    EXPECT_FALSE(save("/dev/full", "x"));
    struct stat dev {};
    ASSERT_EQ(stat("/dev/full", &dev), 0);
    EXPECT_TRUE(S_ISCHR(dev.st_mode));

    // A folder that can't hold the file.
    EXPECT_FALSE(save(path("out.txt/inner.txt"), "x"));
    EXPECT_FALSE(save(path("no/such/folder.txt"), "x"));
}

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
    struct Case {
        DialogBaseUnits units;
        int x, y, w, h;
        QRect expected;
    };
    const Case cases[] = {
        {{6, 12}, 51, 31, 212, 13, QRect(77, 47, 318, 20)},  // 51*6/4=76.5 -> 77; 31*12/8=46.5 -> 47
        {{8, 16}, 315, 211, 4, 8, QRect(630, 422, 8, 16)},
        {{7, 15}, 0, 0, 1, 1, QRect(0, 0, 2, 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(DialogUnitsToPixels(c.x, c.y, c.w, c.h, c.units), c.expected);
}

// Message maps: a handler of the class, then of its base, then the default.
class MapWnd : public CWnd {
public:
    std::vector<std::string> calls;
    void OnFirst() { calls.push_back("first"); }
    void OnDestroy() {
        calls.push_back("destroy");
        Default();
    }
    LRESULT DefWindowProc(UINT message, WPARAM, LPARAM) override {
        calls.push_back("default " + std::to_string(message));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MapWnd, CWnd)
ON_BN_CLICKED(7, OnFirst)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(MessageMap, RoutesToHandlersThenDefault) {
    MapWnd w;
    w.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED));  // no handler, no application
    w.SendMessage(WM_DESTROY);
    w.SendMessage(WM_PAINT);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"first", "default 273", "destroy", "default 2", "default 15"}));
}

}  // namespace
