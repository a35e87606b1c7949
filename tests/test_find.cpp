// Where and when each event is, find and go to, in the real window
// offscreen: the extra columns and their cells, their menus and keys, the
// find box with F3 and Shift+F3, a search stopped by Esc, go to, the row
// count under the list, and the byte search that answers as the shown text.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/BoxPlace.h"
#include "app/tools/ListTools.h"
#include "app/tools/RowSearch.h"
#include "app/tools/SearchPace.h"
#include "fuzz/FindReference.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "platform/text/Cp932.h"
#include "rows/ListStore.h"
#include "session/GoToPlace.h"
#include "session/TimingJob.h"
#include "smf/EventTables.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"
#include "tests/WindowFixture.h"

using test::Hex;
using test::Sjis;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<BYTE> Le32(size_t value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// A RIFF MIDI file around a Standard MIDI File: 20 bytes before it.
std::vector<BYTE> Riff(const std::vector<BYTE>& smf) {
    const std::vector<BYTE> riff = {'R', 'I', 'F', 'F'};
    const std::vector<BYTE> rmid = {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    return riff + Le32(12 + smf.size()) + rmid + Le32(smf.size()) + smf;
}

// Format 1, 96 ticks a quarter: a conductor track (a quarter lasts 1 s, 3/4,
// from tick 480 a quarter lasts 0.5 s) and a track of notes at ticks 0, 96,
// 416 and 608.
const std::vector<BYTE> kConductor = Hex(R"(
    00 FF 51 03 0F 42 40          # tick 0: 1,000,000 us a quarter
    00 FF 58 04 03 02 18 08       # 3/4
    83 60 FF 51 03 07 A1 20       # tick 480: 500,000 us
    00 FF 2F 00)");
const std::vector<BYTE> kNotes = Hex(R"(
    00 90 3C 64                   # tick 0
    60 3E 64                      # tick 96, running status
    82 40 80 3C 40                # tick 416
    81 40 90 40 64                # tick 608
    00 FF 2F 00)");

// Window messages come through after every page of a listing and every
// block of rows a search reads, however fast the machine is (the fixture's
// listing shape): what they do (a box made active) happens the same way
// every time.
class Tools : public test::WindowFixture {
protected:
    void activate() {
        ASSERT_TRUE(test::Activate(host()));
    }
    // Lists track (from 1) of bytes without waiting for its timing.
    void listNow(const std::vector<BYTE>& bytes, int track = 1) {
        open(bytes);
        test::TrackList(dlg).SetCurSel(track - 1);
        dlg.OnAnalyze();
    }
    std::vector<QString> column(int c) {
        std::vector<QString> cells;
        for (int r = 0; r < model()->rowCount(); ++r) cells.push_back(cell(r, c));
        return cells;
    }
    std::vector<std::pair<int, int>> selected() { return view()->selectedRowRanges(); }
    void find(const char* utf8, bool down = true) {
        tools().OpenFind();
        tools().Find()->textBox()->setText(U(utf8));
        tools().FindNext(down);
    }
};

// --- The extra columns -------------------------------------------------------

// Off at first; shown, each row's number, ticks, time under the tempo
// events of every track (format 1), bar and beat under the time
// signatures, and its first byte counted from the RIFF file's first byte;
// the four columns stay first and as they were, and the copy and the saved
// file keep to them.
TEST_F(Tools, ExtraColumnsShowWhereAndWhenEachEventIs) {
    test::WithWindow(dlg, [&] {
        const std::vector<BYTE> file = Riff(test::Smf(1, 96, {kConductor, kNotes}));
        list(file, 2);
        ASSERT_EQ(model()->rowCount(), 5);
        EXPECT_EQ(model()->columnCount(), 4);
        std::vector<std::vector<QString>> four;
        for (int c = 0; c < 4; ++c) four.push_back(column(c));
        const std::string savedBefore = dir.path() / "before.txt";
        hooks::testing::AnswerFileDialog(savedBefore);
        dlg.OnSaveResult();

        for (int k = 0; k < ExtraColumns::kPlaceKinds; ++k)
            tools().Columns()->setShown(static_cast<ExtraColumns::Kind>(k), true);
        ASSERT_EQ(model()->columnCount(), 9);
        const QStringList titles = {"No.", "Tick", U("時間"), U("小節:拍"), "Offset"};
        for (int c = 0; c < 5; ++c) EXPECT_EQ(model()->headerData(4 + c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(column(c), four[static_cast<size_t>(c)]) << "column " << c;
        EXPECT_EQ(column(4), (std::vector<QString>{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(column(5), (std::vector<QString>{"0", "96", "416", "608", "608"}));
        // 416 ticks of 1 s a quarter; 480 of them, then 128 of 0.5 s.
        EXPECT_EQ(column(6), (std::vector<QString>{"0:00:00.000", "0:00:01.000", "0:00:04.333", "0:00:05.666",
                                                   "0:00:05.666"}));
        // Beats of 96 ticks, three a bar.
        EXPECT_EQ(column(7), (std::vector<QString>{"1:1:0", "1:2:0", "2:2:32", "3:1:32", "3:1:32"}));
        // The track's data start at 57 of the Standard MIDI File, 20 bytes
        // into the RIFF file.
        EXPECT_EQ(column(8), (std::vector<QString>{"004D", "0051", "0054", "0059", "005E"}));

        // A search reads the made cells as the list shows them.
        for (const char* needle : {"0", "00", ":", "1:", "0:00:0", "4.333", "005", "5E", "96", "3:1:32", "1234567890123"}) {
            for (int c = 4; c < 9; ++c) {
                const RowSearch search(*model(), tools().Columns(), needle, Qt::CaseInsensitive, c);
                for (int r = 0; r < 5; ++r)
                    EXPECT_EQ(search.firstMatch(r, r) == r, cell(r, c).contains(needle)) << needle << " row " << r << " column " << c;
            }
        }

        view()->selectAll();
        view()->copySelection(ReportView::CopyAs::SavedLines);
        QString lines;
        for (int r = 0; r < 5; ++r) lines += four[0][r] + "  " + four[1][r] + "  " + four[2][r] + "  " + four[3][r] + "\n";
        EXPECT_EQ(QApplication::clipboard()->text(), lines);
        const std::string savedAfter = dir.path() / "after.txt";
        hooks::testing::AnswerFileDialog(savedAfter);
        dlg.OnSaveResult();
        EXPECT_EQ(test::ReadFile(savedAfter), test::ReadFile(savedBefore));

        // Rows are selected whole, the new columns too.
        view()->selectionModel()->select(model()->index(2, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tools().Columns()->setShown(ExtraColumns::Ticks, false);
        tools().Columns()->setShown(ExtraColumns::Ticks, true);
        EXPECT_TRUE(view()->selectionModel()->isSelected(model()->index(2, 5)));

        // Another track, another file: the cells follow.
        list(test::Smf(0, 96, {kNotes}));
        EXPECT_EQ(column(6)[2], "0:00:02.166") << "120 bpm without a tempo event";
        EXPECT_EQ(column(7)[2], "2:1:32") << "4/4 without a time signature";
        EXPECT_EQ(column(8)[0], "0016");
    });
}

// A time-code division: 25 frames of 40 ticks, 1000 ticks a second, tempo
// events or not; no bars.
TEST_F(Tools, TimeCodeDivisionsCountFramesAndTicks) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 0xE728, {Hex("00 FF 51 03 0F 42 40  87 68 90 3C 64  00 FF 2F 00")}));
        tools().Columns()->setShown(ExtraColumns::Time, true);
        tools().Columns()->setShown(ExtraColumns::Bar, true);
        EXPECT_EQ(column(4), (std::vector<QString>{"0:00:00.000", "0:00:01.000", "0:00:01.000"}));
        EXPECT_EQ(column(5), (std::vector<QString>{"", "", ""}));
    });
}

// The columns come from their keys, the header's menu and the list's
// menu, each item checked as shown and showing its key; they keep their
// order whatever order they come in.
TEST_F(Tools, ColumnsComeFromKeysAndBothMenus) {
    test::WithWindow(dlg, [&] {
        activate();
        list(test::Smf(0, 96, {kNotes}));
        const auto titles = [&] {
            QStringList t;
            for (int c = 4; c < model()->columnCount(); ++c) t << model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            return t;
        };
        QTest::keyClick(host(), Qt::Key_5, Qt::ControlModifier);
        QTest::keyClick(host(), Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(titles(), (QStringList{"No.", "Offset"}));
        QTest::keyClick(host(), Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(titles(), QStringList{"Offset"});

        // A menu opened on the header or in the list, answered by choosing
        // the item of 時間.
        const auto choose = [&](const QString& item, const std::function<void()>& open) {
            QStringList seen;
            test::ModalAnswers answers([&](QWidget* window) {
                auto* menu = qobject_cast<QMenu*>(window);
                if (!menu) return false;
                seen.clear();  // the items of the last menu open
                for (QAction* a : menu->actions()) {
                    if (a->menu()) {
                        // The list's menu holds the columns in a menu of their own.
                        if (!a->text().startsWith(U("列の表示"))) continue;
                        menu->setActiveAction(a);
                        return true;
                    }
                    if (a->isSeparator()) continue;
                    seen << a->text() + (a->isChecked() ? "*" : "") + " " + a->shortcut().toString();
                    if (a->text().startsWith(item)) {
                        menu->setActiveAction(a);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return true;
                    }
                }
                return true;
            });
            open();
            return seen;
        };
        const QStringList header = choose(U("時間"), [&] {
            QHeaderView* h = view()->horizontalHeader();
            emit h->customContextMenuRequested(QPoint(5, 5));
        });
        EXPECT_EQ(header.value(0), U("No. (行番号) Ctrl+1"));
        EXPECT_EQ(header.value(1), U("Tick (先頭からのティック) Ctrl+2"));
        EXPECT_EQ(titles(), (QStringList{U("時間"), "Offset"}));
        const QStringList inList = choose("Offset", [&] { QTest::keyClick(view(), Qt::Key_Menu); });
        EXPECT_EQ(titles(), QStringList{U("時間")});
        EXPECT_EQ(inList.size(), 5) << inList.join("|").toStdString();
        EXPECT_TRUE(inList.value(2).startsWith(U("時間 (")) && inList.value(2).endsWith("* Ctrl+3"));
        EXPECT_TRUE(inList.value(4).startsWith(U("Offset (")) && inList.value(4).endsWith("* Ctrl+5"));
    });
}

// --- Find --------------------------------------------------------------------

// A track of many rows: notes, a lyric "ピアノ" at row 60, a text with a
// byte that is no character at row 120, and "Piano" as a track name at 150.
std::vector<BYTE> ManyRows() {
    std::vector<BYTE> t;
    for (int i = 0; i < 200; ++i) {
        if (i == 60) {
            const std::string text = Sjis("ピアノ");
            t = t + Hex("00 FF 05") + std::vector<BYTE>{static_cast<BYTE>(text.size())} +
                std::vector<BYTE>(text.begin(), text.end());
        } else if (i == 120) {
            t = t + Hex("00 FF 01 03 41 42 81");
        } else if (i == 150) {
            t = t + Hex("00 FF 03 05 50 69 61 6E 6F");
        } else {
            t = t + Hex("10 90 3C 64");
        }
    }
    return t + Hex("00 FF 2F 00");
}

// Where the boxes open the first time: beside the window, right then left
// (below another box there), else over the list in one of its corners,
// never over another box.
TEST(BoxPlace, BesideTheWindowElseOverTheListNeverOverEachOther) {
    const QSize box(400, 150);
    const QRect wide(0, 0, 1600, 900), small(0, 0, 1024, 768);
    const QRect maximized(0, 0, 1024, 700), list(10, 200, 1000, 480);  // the list's inside: 18..1001, 208..671
    struct Case {
        const char* what;
        QRect window, screen;
        std::vector<QRect> others;
        QPoint at;
    } const cases[] = {
        {"right", {0, 0, 560, 380}, wide, {}, {568, 0}},
        {"right, below the other box", {0, 0, 560, 380}, wide, {{568, 0, 400, 150}}, {568, 158}},
        {"left, where the right has no room", {1000, 100, 560, 380}, wide, {}, {592, 100}},
        {"over the list's lower right", maximized, small, {}, {602, 522}},
        {"over its upper right, the lower taken", maximized, small, {{602, 522, 400, 150}}, {602, 208}},
        {"over its lower left, both right taken", maximized, small, {{602, 522, 400, 150}, {602, 208, 400, 150}},
         {18, 522}},
    };
    for (const Case& c : cases) {
        const QRect listOf = c.window == maximized ? list : QRect(c.window.left() + 10, c.window.top() + 200, 500, 160);
        EXPECT_EQ(PlaceBox(box, c.window, listOf, c.screen, c.others), c.at) << c.what;
    }
}

// F3 finds the next row down from the current one, Shift+F3 the one above;
// the row becomes the one selection, the current row, and comes to the
// middle of the list; passing the end wraps round and the box says so, and
// a text no row shows is said so, with the selection left as it was.
TEST_F(Tools, FindGoesDownAndUpAndWrapsRound) {
    test::WithWindow(dlg, [&] {
        activate();
        list(test::Smf(0, 96, {ManyRows()}));
        find("piano");
        ASSERT_EQ(current(), 150) << tools().Find()->said().toStdString();
        EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{150, 150}}));
        const int shown = view()->viewport()->height() / view()->rowHeight();
        EXPECT_EQ(view()->firstVisibleRow(), 150 - shown / 2);
        EXPECT_EQ(tools().Find()->said(), U("行 151 で見つかりました"));

        // Down again: round past the end to the same row.  The keys go to the
        // window they are pressed in, made active as a click on it would:
        // the find box is active once the window messages that opened it
        // come through (in a search's pass of them, or later).
        activate();
        QTest::keyClick(host(), Qt::Key_F3);
        EXPECT_EQ(current(), 150);
        EXPECT_TRUE(tools().Find()->said().startsWith(U("末尾を越えて先頭から検索しました"))) << tools().Find()->said().toStdString();

        tools().Find()->textBox()->setText(U("ﾉｰﾄon"));
        activate();
        QTest::keyClick(host(), Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(current(), 149) << tools().Find()->said().toStdString();
        // From the box too, the active window itself as a window manager
        // makes it, the focus in its text: the window's keys, not the box's.
        tools().Find()->activateWindow();
        ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == tools().Find(); },
                                  "the find box to be the active window"));
        QTest::keyClick(tools().Find()->textBox(), Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(current(), 148);
        QTest::keyClick(tools().Find()->textBox(), Qt::Key_F3);
        EXPECT_EQ(current(), 149);
        QTest::keyClick(tools().Find()->textBox(), Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(current(), 148);
        view()->setCurrentIndex(model()->index(0, 0));
        tools().FindNext(false);
        EXPECT_EQ(current(), 199) << "up from the first row: the last note";
        EXPECT_TRUE(tools().Find()->said().startsWith(U("先頭を越えて末尾から検索しました")));

        // The lyric, in code page 932; the text with a byte that is none.
        find("ピアノ");
        EXPECT_EQ(current(), 60);
        find("AB");
        EXPECT_EQ(current(), 120);

        const auto before = selected();
        find("no such text");
        EXPECT_EQ(tools().Find()->said(), U("「no such text」は見つかりません"));
        EXPECT_EQ(selected(), before);
        EXPECT_EQ(current(), 120);
    });
}

// What is typed finds what is shown: ¥ the byte 5C (drawn so by a Japanese
// font) where the text is read as Shift-JIS, and only there; full-width and
// half-width forms each other, the program's half-width names too.
TEST_F(Tools, FindTakesWhatIsTypedForWhatIsShown) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 96, {Hex(R"(00 FF 05 0B 5C 54 77 69 6E 20 50 65 61 6B 73   # lyric "\Twin Peaks"
                                      00 FF 51 03 07 A1 20                          # FF5103tttttt:ﾃﾝﾎﾟ
                                      00 FF 01 06 82 60 82 61 82 62                 # text ＡＢＣ
                                      00 FF 2F 00)")}));
        ASSERT_EQ(model()->rowCount(), 4);
        const struct {
            const char* typed;
            int row;
        } cases[] = {
            {"¥Twin", 0}, {"\\Twin", 0}, {"＼Ｔｗｉｎ", 0}, {"テンポ", 1}, {"ﾃﾝﾎﾟ", 1}, {"てんぽ", -1},
            {"ＦＦ５１", 1}, {"abc", 2}, {"ａｂｃ", 2}, {"ﾃﾝﾎ", -1},  // ﾎﾟ is ポ, not ホ
        };
        for (const auto& c : cases) {
            view()->setCurrentIndex(model()->index(3, 0));
            find(c.typed);
            EXPECT_EQ(current(), c.row < 0 ? 3 : c.row) << c.typed << ": " << tools().Find()->said().toStdString();
        }
        // Read as Latin-1, the lyric's 5C is a backslash and no yen sign.
        model()->setTextReading(encoding::Reading::Latin1);
        view()->setCurrentIndex(model()->index(3, 0));
        find("¥Twin");
        EXPECT_EQ(current(), 3) << tools().Find()->said().toStdString();
        find("\\Twin");
        EXPECT_EQ(current(), 0);
    });
}

// Match case, one column or all, and the extra columns only while shown.
TEST_F(Tools, FindKeepsToItsColumnsAndCase) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 96, {ManyRows()}));
        tools().OpenFind();
        FindBox* box = tools().Find();
        box->caseBox()->setChecked(true);
        find("piano");
        EXPECT_EQ(current(), -1) << "no row shows piano with a small p";
        find("Piano");
        EXPECT_EQ(current(), 150);
        box->caseBox()->setChecked(false);

        // The columns to choose: all, the four, and the extra ones shown.
        EXPECT_EQ(box->columnBox()->count(), 5);
        box->columnBox()->setCurrentIndex(3);  // Event-Name
        find("Piano");
        EXPECT_TRUE(box->said().contains(U("見つかりません"))) << "the name is in Event-Value";
        box->columnBox()->setCurrentIndex(4);  // Event-Value
        find("Piano");
        EXPECT_EQ(current(), 150);

        box->columnBox()->setCurrentIndex(0);
        view()->setCurrentIndex(model()->index(0, 0));
        find("0:00:09.");  // 時間 of no row while the column is hidden
        EXPECT_EQ(current(), 0);
        tools().Columns()->setShown(ExtraColumns::Time, true);
        EXPECT_EQ(box->columnBox()->count(), 6);
        EXPECT_EQ(box->columnBox()->itemText(5), U("時間"));
        box->columnBox()->setCurrentIndex(4);
        tools().Columns()->setShown(ExtraColumns::Number, true);
        EXPECT_EQ(box->columnBox()->currentText(), "Event-Value") << "the choice stays";
        box->columnBox()->setCurrentIndex(0);
        find("0:00:09.");
        // Row r is at 16 ticks a row at 120 bpm and 96 ticks a quarter.
        ASSERT_GE(current(), 0);
        EXPECT_TRUE(cell(current(), 5).startsWith("0:00:09.")) << cell(current(), 5).toStdString();
    });
}

// A search of 10^8 rows lets window messages through as it goes, and Esc
// stops it: the key goes nowhere else (the window stays open).
TEST_F(Tools, EscStopsALongSearchThatLetsMessagesThrough) {
    test::WithWindow(dlg, [&] {
        activate();
        constexpr int kRows = 100'000'000;
        long long read = 0;
        int painted = 0;
        QTimer paintWatch;  // runs only when messages are let through
        QObject::connect(&paintWatch, &QTimer::timeout, [&painted] { ++painted; });
        paintWatch.start(0);
        SearchPace pace(std::chrono::milliseconds(1), nullptr, nullptr);
        const SearchOutcome outcome = SearchRows(
            kRows, -1, true,
            [&](int first, int last) {
                for (int row = first; row <= last; ++row) {
                    ++read;
                    if (row == 20'000'000)
                        QCoreApplication::postEvent(host(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                }
                return -1;
            },
            pace);
        paintWatch.stop();
        EXPECT_TRUE(outcome.stopped);
        EXPECT_TRUE(pace.stoppedByKey());
        EXPECT_LT(read, kRows);
        EXPECT_GE(read, 20'000'000);
        EXPECT_GT(pace.passes(), 1);
        EXPECT_GT(painted, 1);
        EXPECT_TRUE(dlg.ContinueModal());
    });
}

// Rows read in order from the one after the current (before it, up), round
// to the current one, in blocks: once each.
TEST(SearchRows, ReadEveryRowOnceRoundFromTheCurrent) {
    for (const int rows : {1, 2, 4095, 4096, 4097, 10000}) {
        for (const int from : {-1, 0, rows / 2, rows - 1}) {
            for (const bool down : {true, false}) {
                // Each block read as a search reads it, row by row.
                const auto each = [](auto&& matches) {
                    return [matches](int first, int last) {
                        for (int row = first;; row += first <= last ? 1 : -1) {
                            if (matches(row)) return row;
                            if (row == last) return -1;
                        }
                    };
                };
                std::vector<int> order;
                const SearchOutcome none = SearchRows(
                    rows, from, down, each([&order](int row) { order.push_back(row); return false; }),
                    [](long long, long long) { return true; });
                ASSERT_EQ(none.row, -1);
                ASSERT_EQ(order.size(), static_cast<size_t>(rows));
                const int first = from < 0 ? (down ? 0 : rows - 1) : (down ? (from + 1) % rows : (from + rows - 1) % rows);
                for (int i = 0; i < rows; ++i)
                    ASSERT_EQ(order[static_cast<size_t>(i)], ((first + (down ? i : -i)) % rows + rows) % rows);
                if (from >= 0) {
                    // The row itself, last: found after the wrap.
                    const SearchOutcome self = SearchRows(
                        rows, from, down, each([from](int row) { return row == from; }),
                        [](long long, long long) { return true; });
                    EXPECT_EQ(self.row, from);
                    EXPECT_TRUE(self.wrapped);
                }
            }
        }
    }
}

// --- Go to -------------------------------------------------------------------

// Every kind of place goes to the first row at or after it, which is then
// the one selected (Ctrl+C copies it) and the current one; a place past
// the last row is said so, and the row count under the list follows.
TEST_F(Tools, GoToTheFirstRowAtOrAfterAPlace) {
    test::WithWindow(dlg, [&] {
        activate();
        EXPECT_EQ(tools().Status()->text(), "") << "nothing before a listing";
        list(test::Smf(1, 96, {kConductor, kNotes}), 2);  // ticks 0, 96, 416, 608, 608
        EXPECT_EQ(tools().Status()->text(), U("行 - / 5"));
        using K = session::PlaceKind;
        struct Case {
            K kind;
            const char* text;
            int row;  // -1: none
        };
        const Case cases[] = {
            {K::Row, "3", 2},       {K::Row, "5", 4},         {K::Row, "6", -1},      {K::Tick, "0", 0},
            {K::Tick, "97", 2},     {K::Tick, "608", 3},      {K::Tick, "609", -1},   {K::Measure, "2", 2},
            {K::Measure, "1,48", 1}, {K::Measure, "2,96", 3}, {K::Bar, "2", 2},       {K::Bar, "3:1:32", 3},
            {K::Bar, "1:2", 1},     {K::Time, "1", 1},        {K::Time, "0:04.334", 3}, {K::Time, "5.666", 3},
            {K::Time, "5.667", -1},
        };
        tools().OpenGoTo();
        GoToBox* box = tools().GoToPlaceBox();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " of kind " + std::to_string(static_cast<int>(c.kind)));
            view()->setCurrentIndex(model()->index(0, 0));
            box->setKind(c.kind);
            box->textBox()->setText(c.text);
            QTest::keyClick(box->textBox(), Qt::Key_Return);
            if (c.row < 0) {
                EXPECT_EQ(box->said(), U("そこから後に行はありません"));
                EXPECT_EQ(current(), 0);
                continue;
            }
            EXPECT_EQ(current(), c.row);
            EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{c.row, c.row}}));
            EXPECT_EQ(box->said(), U("行 %1 に移動しました").arg(c.row + 1));
            EXPECT_EQ(tools().Status()->text(), U("行 %1 / 5").arg(c.row + 1));
        }
        box->setKind(K::Bar);
        box->textBox()->setText("x");
        QTest::keyClick(box->textBox(), Qt::Key_Return);
        EXPECT_EQ(box->said(), U("位置が読めません"));

        // Full-width digits, as a Japanese input method writes them.
        box->setKind(K::Row);
        box->textBox()->setText(U("４"));
        QTest::keyClick(box->textBox(), Qt::Key_Return);
        EXPECT_EQ(current(), 3);
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << cell(3, c);
        EXPECT_EQ(QApplication::clipboard()->text(), cells.join("\t") + "\n");

        // Ctrl+G opens the box, from anywhere in the window.
        box->close();
        QTest::keyClick(host(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(view(), Qt::Key_Down);
        EXPECT_EQ(tools().Status()->text(), U("行 5 / 5"));
    });
}

// The track's timing is made on a thread of its own: until it is there the
// window goes on (its time and bar cells empty), a go-to of a time and a
// search of the times wait for it, and once it comes the cells are painted
// and both go on.  Where no thread can be had, it is there as the listing
// ends.
TEST_F(Tools, TheTimingComesFromAThreadAndWhatWaitsForItGoesOn) {
    test::WithWindow(dlg, [&] {
        {
            session::testing::HoldTimings hold;
            listNow(test::Smf(1, 96, {kConductor, kNotes}), 2);
            EXPECT_TRUE(dlg.GetSession().timingPending());
            tools().Columns()->setShown(ExtraColumns::Time, true);
            tools().Columns()->setShown(ExtraColumns::Bar, true);
            EXPECT_EQ(column(4), std::vector<QString>(5)) << "no times yet";
            EXPECT_EQ(column(5), std::vector<QString>(5)) << "no bars yet";
            view()->viewport()->repaint();  // and a paint of them does not wait

            tools().OpenGoTo();
            GoToBox* goTo = tools().GoToPlaceBox();
            goTo->setKind(session::PlaceKind::Time);
            goTo->textBox()->setText("5");
            QTest::keyClick(goTo->textBox(), Qt::Key_Return);
            EXPECT_EQ(goTo->said(), U("テンポと拍子を調べています…"));
            EXPECT_EQ(current(), -1);
            find("3:1:32");  // a bar, in the bar column only
            EXPECT_EQ(tools().Find()->said(), U("テンポと拍子を調べています…"));
            test::LetPostedThrough(view());
            EXPECT_EQ(current(), -1) << "nothing went on before the timing";
        }
        dlg.GetSession().waitForTiming();
        // The go-to first (row 4), then the search down from there (rows 4
        // and 5 are at one tick).
        ASSERT_TRUE(test::WaitFor([&] { return tools().Find()->said() == U("行 5 で見つかりました"); },
                                  "the search to go on once the timing came"));
        EXPECT_EQ(current(), 4);
        EXPECT_EQ(tools().GoToPlaceBox()->said(), U("行 4 に移動しました"));
        EXPECT_EQ(column(4)[3], "0:00:05.666");
        EXPECT_EQ(column(5)[3], "3:1:32");

        // No thread: made before the listing ends.
        hooks::testing::g_threadStartsBeforeFailure = 0;
        listNow(test::Smf(0, 96, {kConductor}));
        EXPECT_FALSE(dlg.GetSession().timingPending());
        EXPECT_EQ(column(4)[2], "0:00:05.000");
        hooks::testing::g_threadStartsBeforeFailure = -1;
    });
}

// Every Meas, 小節:拍, 時間 and Tick cell that the list shows for a track of
// the corpus, read back as a place of its kind, goes to the first row that
// shows it.
TEST_F(Tools, EveryShownPlaceOfTheCorpusGoesToTheFirstRowThatShowsIt) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    using K = session::PlaceKind;
    struct Column {
        K kind;
        ExtraColumns::Kind made;  // the cells' column, but for Meas
    };
    const Column columns[] = {
        {K::Measure, ExtraColumns::Number}, {K::Bar, ExtraColumns::Bar}, {K::Time, ExtraColumns::Time},
        {K::Tick, ExtraColumns::Ticks}};
    long long places = 0;
    int tracks = 0;
    // Each cell of the listing of a track (from 0) that comes first in its
    // column, read back and gone to.
    const auto goToEachCell = [&](int track) {
        const session::Session& session = dlg.GetSession();
        test::TrackList(dlg).SetCurSel(track);
        dlg.OnAnalyze();
        session.waitForTiming();
        const int rows = test::EventList(dlg).GetItemCount();
        tracks += rows > 0;
        for (const Column& c : columns) {
            std::map<std::string, int> firstShowing;
            for (int row = 0; row < rows; ++row) {
                const std::string cell(c.kind == K::Measure ? test::EventList(dlg).ItemTextView(row, 0)
                                                            : tools().Columns()->cellOf(row, c.made));
                // Empty: no time or no bars under this division.
                if (cell.empty() || !firstShowing.emplace(cell, row).second) continue;
                const std::optional<session::Place> place = session::ReadPlace(c.kind, cell);
                if (!place && cell == "0,0" && session.file().layout.division == 0) continue;  // no measures
                ASSERT_TRUE(place) << cell;
                const session::GoToRow to = session::FindRow(session, *place, rows);
                ASSERT_EQ(to.outcome, session::GoToRow::Found) << cell;
                ASSERT_EQ(to.row, row) << cell << " of kind " << static_cast<int>(c.kind);
                ++places;
            }
        }
    };
    test::WithWindow(dlg, [&] {
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            if (entry.path().extension() != ".mid") continue;
            hooks::testing::TheSeams().messageBoxes.clear();
            hooks::testing::AnswerFileDialog(entry.path().string());
            dlg.OnBrowse();
            if (!hooks::testing::TheSeams().messageBoxes.empty()) continue;  // not a Standard MIDI File
            for (int track = 0; track < dlg.GetSession().file().layout.tracks; ++track) {
                SCOPED_TRACE(entry.path().filename().string() + ", track " + std::to_string(track + 1));
                goToEachCell(track);
                if (HasFatalFailure()) return;
            }
        }
    });
    EXPECT_GT(tracks, 0);
    std::cout << "[          ] " << places << " places of " << tracks << " tracks\n";
}

// The row count is a line of its own under the list that paints nothing
// while the list is empty: the window before a listing looks as it did
// without it.
TEST_F(Tools, TheRowCountAddsNothingToTheWindowBeforeAListing) {
    test::WithWindow(dlg, [&] {
        RowStatus* status = tools().Status();
        ASSERT_TRUE(status->isVisible());
        EXPECT_GE(status->y(), view()->geometry().bottom());
        const QImage with = host()->grab().toImage();
        status->hide();
        const QImage without = host()->grab().toImage();
        status->show();
        EXPECT_EQ(with, without);
    });
}

// --- The byte search answers as the shown text -------------------------------

// Every cell of every listing of the corpus, and cells of random bytes
// (code page 932 characters, lone lead and trail bytes, bytes that are no
// character, NUL), in every column and as the value of a text event, asked
// for needles of every kind: what the search says is what the shown text
// says, with and without case, as a reference of its own compares them
// (fuzz/FindReference.h: full-width and half-width forms one, ﾎﾟ ポ, ¥ the
// backslash where code page 932 was read).
TEST(CellSearch, AnswersAsTheShownText) {
    ListStore store;
    store.setColumnCount(4);
    // The corpus, the first rows of every track.
    if (const auto corpus = test::CorpusDir(); !corpus.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            if (entry.path().extension() != ".mid") continue;
            const std::vector<BYTE> bytes = test::ReadFile(entry.path());
            const smf::DataSpan span = smf::LocateSmfData(bytes.data(), bytes.size());
            const smf::FileLayout layout = smf::ReadFileLayout(bytes.data() + span.offset, span.size);
            for (const smf::TrackChunk& chunk : layout.trackChunks) {
                if (!layout.HasBytes(chunk)) continue;
                smf::RowState from;
                from.pos = static_cast<int>(chunk.start);
                smf::TrackRows<smf::ViewTexts> rows({bytes.data() + span.offset, static_cast<int>(span.size),
                                                     chunk.start, chunk.end},
                                                    layout.division, from, true);
                // Enough of each track for its kinds of rows.
                for (int n = 0; n < 400 && !rows.Ended(); ++n)
                    rows.Make(1, [&](const smf::Row& r) { store.appendRow({r.position, r.delta, r.name, r.value}); },
                              [](int, int) {});
            }
        }
    }
    const int corpusRows = store.rowCount();
    // Random cells, shaped like code page 932 text with faults in it.
    std::mt19937 random(2024);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string kinds[] = {Sjis("ｱｲｳﾎﾟﾃﾞｯﾞ"), Sjis("ΑαΒβ"), Sjis("ＡａＢｂ"), Sjis("ⅠⅱⅢ≒∵"), Sjis("表ソ十ポ"),
                                 "AaBbKk\\~", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc2\xa5",  // UTF-8
                                 "Se\xf1or \x93q\x94\xa5"};                                         // Windows-1252
    const auto randomText = [&] {
        std::string s;
        for (int i = 0, n = pick(12); i < n; ++i) {
            switch (pick(8)) {
            case 0: s += static_cast<char>(0x81 + pick(0x1F)); break;  // a lead byte, maybe alone
            case 1: s += static_cast<char>(pick(256)); break;
            case 2: s += '\0'; break;
            case 3: s += "\x87\x90"; break;  // ≒ of the NEC row (also 81E0)
            default: {
                const std::string& k = kinds[pick(static_cast<int>(std::size(kinds)))];
                const size_t at = static_cast<size_t>(pick(static_cast<int>(k.size())));
                s += k.substr(at, 1 + static_cast<size_t>(pick(4)));
            }
            }
        }
        return s;
    };
    const std::string textName(smf::MetaEvents()[5].name);  // a lyric
    for (int i = 0; i < 3000; ++i)
        store.appendRow({randomText(), randomText(), pick(2) ? textName : randomText(), randomText()});
    ListModel model(store);
    for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 50});
    model.flush();
    ASSERT_GT(model.rowCount(), corpusRows);

    QStringList needles = {"", "F", "ff", "90", "3C", U("ﾉｰﾄ"), U("歌詞"), U("α"), U("Α"), U("ａ"), U("Ａ"), U("ⅰ"),
                           U("Ⅰ"), U("≒"), U("∵"), U("表"), U("ソ"), "k", "K", U("\u212A"), U("\uFFFD"), U("‹"),
                           "81", U("😀"), "Piano", "End of Track", U("é"), U("ñ"), U("“"), U("日本"),
                           // Typed otherwise than shown (TypedText.h).
                           U("¥"), "\\", U("‾"), "~", U("〜"), U("ﾎﾟ"), U("ポ"), U("ﾎ"), U("ﾟ"), U("゜"), U("ﾃﾝﾎﾟ"),
                           U("テンポ"), U("デ"), U("ﾃ"), U("１"), U("ｂ"), U("Ｋ"), U("＼"), U("￥")};
    // Pieces of what cells show, so that many searches hit.
    for (int i = 0; i < 120; ++i) {
        const QString shown = model.shownText(pick(model.rowCount()), pick(4));
        if (shown.isEmpty()) continue;
        const int at = pick(static_cast<int>(shown.size()));
        needles << shown.mid(at, 1 + pick(4));
    }
    const int rows = model.rowCount();
    // Under each reading of the file's texts (文字コード): the texts' cells
    // show other characters, the rest the same.
    for (const encoding::Reading reading :
         {encoding::Reading::Cp932, encoding::Reading::Utf8, encoding::Reading::Latin1, encoding::Reading::Auto}) {
        SCOPED_TRACE(static_cast<int>(reading));
        model.setTextReading(reading);
        std::vector<QString> shownTexts;
        std::vector<bool> cp932;  // whether the cell was read as code page 932
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 4; ++column) {
                shownTexts.push_back(model.shownText(row, column));
                cp932.push_back(encoding::ReadingOf(store.cell(row, column), model.cellReading(row, column)) ==
                                encoding::Reading::Cp932);
            }
        }
        for (const QString& needle : needles) {
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                // Cell by cell, and as a search reads a column (RowSearch::firstMatch).
                for (int column = 0; column < 4; ++column) {
                    const RowSearch search(model, nullptr, needle, cs, column);
                    int first = -1;
                    for (int row = 0; row < rows; ++row) {
                        const bool shown = fuzz::ReferenceShows(shownTexts[static_cast<size_t>(row * 4 + column)],
                                                                cp932[static_cast<size_t>(row * 4 + column)], needle, cs);
                        if (shown && first < 0) first = row;
                        const auto where = [&] {
                            return "needle \"" + needle.toStdString() + "\" " + (cs == Qt::CaseSensitive ? "with" : "without") +
                                   " case, row " + std::to_string(row) + " column " + std::to_string(column) + ": \"" +
                                   model.shownText(row, column).toStdString() + "\"";
                        };
                        ASSERT_EQ(search.cellMatches(row, column), shown) << where();
                        ASSERT_EQ(search.firstMatch(row, row) == row, shown) << where();
                    }
                    EXPECT_EQ(search.firstMatch(0, rows - 1), first) << needle.toStdString() << " column " << column;
                }
            }
        }
    }
}

}  // namespace
