// What each event means and how long each note lasts, and the filter of the
// rows by kind and channel, in the real window offscreen: the 内容 and Gate
// columns, their keys, menus and tooltips, the naming of notes, the notes
// made on a thread and shown once made; the filter from its menu, its box
// and its key, applied at once, and what find, go to, Ctrl+A, the copy,
// both saves and the row count do with the rows it shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/CellMatch.h"
#include "app/tools/ListTools.h"
#include "fuzz/FindReference.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportCells.h"
#include "rows/ListStore.h"
#include "session/GoToPlace.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"
#include "tests/WindowFixture.h"

using test::Hex;
using smf::EventClass;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Format 0, 96 ticks a quarter: one row of most kinds, channels 1, 2 and 10.
const std::vector<BYTE> kSong = Hex(R"(
    00 FF 03 05 50 69 61 6E 6F    # 0  track name "Piano"
    00 C9 00                      # 1  ch 10 program 1: a drum set
    00 B1 07 64                   # 2  ch 2 volume 100
    00 FF 51 03 07 A1 20          # 3  120 BPM
    00 90 3C 64                   # 4  ch 1 C4 on, tick 0: off at row 6
    00 91 40 50                   # 5  ch 2 E4 on, never off
    60 80 3C 40                   # 6  tick 96, ch 1 C4 off
    00 90 3C 64                   # 7  ch 1 C4 on again
    60 3C 00                      # 8  tick 192, running status: velocity 0, its off
    00 E1 00 40                   # 9  ch 2 pitch bend, the middle
    00 FF 05 04 6C 61 0A 78       # 10 lyric "la", line feed, "x"
    00 FF 2F 00                   # 11 end of track
)");
constexpr int kSongRows = 12;

class ColumnsAndFilter : public test::WindowFixture {
protected:
    ListFilter& filter() { return *tools().Filter(); }
    void activate() { ASSERT_TRUE(test::Activate(host())); }
    std::vector<QString> column(int c) {
        std::vector<QString> cells;
        for (int r = 0; r < model()->rowCount(); ++r) cells.push_back(cell(r, c));
        return cells;
    }
    // The rows of the store the list shows.
    std::vector<int> shown() {
        std::vector<int> rows;
        for (int r = 0; r < model()->rowCount(); ++r) rows.push_back(model()->storeRow(r));
        return rows;
    }
    // The list's own line of a row of the store, as the copy writes it.
    QString line(int storeRow) {
        QString text;
        for (int c = 0; c < 4; ++c) text += (c ? "  " : "") + model()->storeShownText(storeRow, c);
        return text + "\n";
    }
};

// --- 内容 and Gate -------------------------------------------------------------

// Off at first, shown by Ctrl+6 and Ctrl+7 after the others: what each event
// means, and each note-on's length to the note-off that closes it (a
// note-on of velocity 0 under running status too), a note never closed
// measured to the track's last row and marked; the time of a gate in its
// tooltip.  The copy and the save keep to the four cells.
TEST_F(ColumnsAndFilter, MeaningAndGateColumnsTellWhatEachEventIs) {
    test::WithWindow(dlg, [&] {
        activate();
        list(test::Smf(0, 96, {kSong}));
        ASSERT_EQ(model()->rowCount(), kSongRows);
        EXPECT_EQ(model()->columnCount(), 4);
        const std::string before = saved("before.txt");
        const QString copyBefore = copied();

        QTest::keyClick(host(), Qt::Key_7, Qt::ControlModifier);
        QTest::keyClick(host(), Qt::Key_6, Qt::ControlModifier);
        ASSERT_EQ(model()->columnCount(), 6);
        EXPECT_EQ(model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), U("内容"));
        EXPECT_EQ(model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "Gate");
        EXPECT_EQ(column(4), (std::vector<QString>{
                                 "Piano",
                                 U("10ch 1 Standard Set"),
                                 "2ch CC7 Channel Volume=100",
                                 U("120.000 BPM (500000μs)"),
                                 U("1ch C4(60) ﾍﾞﾛｼﾃｨ100"),
                                 U("2ch E4(64) ﾍﾞﾛｼﾃｨ80"),
                                 U("1ch C4(60) ﾍﾞﾛｼﾃｨ64"),
                                 U("1ch C4(60) ﾍﾞﾛｼﾃｨ100"),
                                 U("1ch C4(60) ﾍﾞﾛｼﾃｨ0=ｵﾌ"),
                                 "2ch 0",
                                 U("la↵x"),
                                 "",
                             }));
        EXPECT_EQ(column(5), (std::vector<QString>{"", "", "", "", "96", "192+", "", "96", "", "", "", ""}));
        // The gate's time: 96 ticks at 120 BPM, 96 a quarter.
        EXPECT_TRUE(model()->index(4, 5).data(kCellTipRole).toString().contains(U("96 ティック、0.500 秒")));
        EXPECT_TRUE(model()->index(5, 5).data(kCellTipRole).toString().contains(U("ノートオフなし")));
        EXPECT_TRUE(model()->index(3, 5).data(kCellTipRole).toString().isEmpty());
        EXPECT_TRUE(model()->index(4, 4).data(kCellTipRole).toString().isEmpty());

        EXPECT_EQ(copied(), copyBefore);
        // The copy of the view has them: the row of the note of 96 ticks.
        view()->selectAll();
        view()->copySelection(ReportView::CopyAs::ShownCells);
        const QStringList viewLines = QApplication::clipboard()->text().split('\n');
        ASSERT_GT(viewLines.size(), 4);
        EXPECT_TRUE(viewLines[4].endsWith(U("\t1ch C4(60) ﾍﾞﾛｼﾃｨ100\t96"))) << viewLines[4].toStdString();
        EXPECT_EQ(viewLines[4].count('\t'), 5);
        EXPECT_EQ(saved("after.txt"), before);
        EXPECT_EQ(saved("after-utf8.txt", 2), saved("before-utf8.txt", 2));

        // The naming of notes, in the list's menu: 60 as C3.
        chooseInMenu({U("音名"), U("ノート 60 を C3")});
        EXPECT_EQ(columns().middleCOctave(), smf::kMiddleCOctave3);
        EXPECT_EQ(cell(4, 4), U("1ch C3(60) ﾍﾞﾛｼﾃｨ100"));
        chooseInMenu({U("音名"), U("ノート 60 を C4")});
        EXPECT_EQ(cell(4, 4), U("1ch C4(60) ﾍﾞﾛｼﾃｨ100"));

        // Ctrl+6 and Ctrl+7 hide them again.
        QTest::keyClick(host(), Qt::Key_6, Qt::ControlModifier);
        QTest::keyClick(host(), Qt::Key_7, Qt::ControlModifier);
        EXPECT_EQ(model()->columnCount(), 4);
    });
}

// A text event's 内容 is its whole text read as the list's 文字コード says,
// past a zero byte, where the Event-Value cell ends; a search of the column
// finds what it shows, under each reading and case.
TEST_F(ColumnsAndFilter, MeaningOfTextsFollowsTheReadingAndIsFound) {
    test::WithWindow(dlg, [&] {
        // "Café" in Latin-1, then a zero byte and more; a Shift-JIS "ピアノ".
        list(test::Smf(0, 96, {Hex("00 FF 01 09 43 61 66 E9 00 6D 6F 72 65  00 FF 03 06 83 73 83 41 83 6D  00 FF 2F 00")}));
        columns().setShown(ExtraColumns::Meaning, true);
        const int c = columns().columnOf(ExtraColumns::Meaning);
        EXPECT_EQ(cell(0, c), U("Caf‹E9›‹00›more"));
        EXPECT_EQ(cell(1, c), U("ピアノ"));
        model()->setTextReading(encoding::Reading::Latin1);
        EXPECT_EQ(cell(0, c), U("Café‹00›more"));
        struct Case {
            const char* needle;
            Qt::CaseSensitivity cs;
            int row;
        };
        const Case cases[] = {
            {"CAFÉ", Qt::CaseInsensitive, 0}, {"CAFÉ", Qt::CaseSensitive, -1}, {"more", Qt::CaseSensitive, 0},
            {"‹00›", Qt::CaseSensitive, 0},   {"ピア", Qt::CaseSensitive, -1},  // Latin-1 reads it otherwise
        };
        for (const Case& k : cases) {
            const RowSearch search(*model(), &columns(), U(k.needle), k.cs, c);
            EXPECT_EQ(search.firstMatch(0, 1), k.row) << k.needle;
        }
        model()->setTextReading(encoding::Reading::Cp932);
        EXPECT_EQ(RowSearch(*model(), &columns(), U("ピア"), Qt::CaseSensitive, c).firstMatch(0, 1), 1);
        EXPECT_EQ(RowSearch(*model(), &columns(), U("ピア"), Qt::CaseSensitive, -1).firstMatch(0, 1), 1);
    });
}

// A made cell of UTF-8 is matched as its shown text would be, without
// making the text, and as find takes what is typed (full-width and
// half-width forms one, a half-width katakana and its mark one character;
// ¥ is no backslash in UTF-8): with case and without, characters that fold
// to ASCII (the Kelvin sign, the long s), full-width letters, kana, the
// marks; checked against a reference of the folds made another way.
TEST(Utf8Match, AnswersAsTheShownText) {
    const char* texts[] = {"1ch C4(60) ﾍﾞﾛｼﾃｨ100", "2ch CC7 Channel Volume=100", "\u212Aelvin", "Ma\u017Fs", "Stra\u00DFe",
                           "\uFF21\uFF22", "la\u21B5x\u2039" "00\u203A", "ピアノ", "", "120.000 BPM (500000μs)",
                           "C:\\dir ~x", "ﾃﾝﾎﾟ 120\u3000ＢＰＭ"};
    const char* needles[] = {"k",  "K",  "kelvin", "S",   "mass", "ss", "ß",  "ａｂ", "ﾍﾞﾛ", "ﾍﾟ",
                             "‹00›", "ピ", "ぴ",    "μS", "μs",   "",   "x‹", "C4(", "c4(60)", "channel v",
                             "ベロシティ", "１００", "ﾞﾛ", "ﾎ", "テンポ", "ﾃﾝﾎﾟ", "¥dir", "\\dir", "‾x", "~x", "０ bpm", "ＡＢ"};
    for (const char* t : texts) {
        const QString text = U(t);
        for (const char* n : needles) {
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                const CellMatch match(U(n), cs);
                EXPECT_EQ(match.matchUtf8(t), fuzz::ReferenceShows(text, false, U(n), cs)) << t << " / " << n << " / " << cs;
            }
        }
    }
}

// The notes' lengths are made when the Gate column first needs them: until
// then a note-on's cell says "…"; a long track's are made on a thread of
// their own, and the column is painted again when they are; without a
// thread they are made at once.
TEST_F(ColumnsAndFilter, GateAppearsWhenTheNotesAreMade) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 96, {kSong}));
        EXPECT_EQ(tools().Columns()->cellOf(4, ExtraColumns::Gate), "\u2026") << "asked for before the notes are";
        EXPECT_EQ(tools().Columns()->cellOf(6, ExtraColumns::Gate), "");
        EXPECT_FALSE(dlg.GetSession().notesAsked()) << "no column or filter needed them";

        // Every track is a long one: its notes on a thread of their own.
        listing::TheListingShape().threadedFrom = 0;
        for (const long threadStarts : {-1L, 0L}) {
            SCOPED_TRACE(threadStarts < 0 ? "on a thread" : "no thread to be had");
            columns().setShown(ExtraColumns::Gate, false);
            list(test::Smf(0, 96, {kSong}));
            hooks::testing::g_threadStartsBeforeFailure = threadStarts;
            QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
            columns().setShown(ExtraColumns::Gate, true);
            const int c = columns().columnOf(ExtraColumns::Gate);
            ASSERT_TRUE(test::WaitFor([&] { return dlg.GetSession().notes() != nullptr; }, "the notes made"));
            ASSERT_TRUE(test::WaitFor(
                [&] {
                    for (const QList<QVariant>& args : changed)
                        if (qvariant_cast<QModelIndex>(args[0]).column() <= c && qvariant_cast<QModelIndex>(args[1]).column() >= c)
                            return true;
                    return false;
                },
                "the Gate column painted again"));
            EXPECT_EQ(cell(4, c), "96");
            EXPECT_EQ(cell(5, c), "192+");
            hooks::testing::g_threadStartsBeforeFailure = -1;
        }
    });
}

// The 分解能 box tells a time-code division in words.
TEST_F(ColumnsAndFilter, DivisionBoxTellsTimeCodeInWords) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 0xE728, {Hex("00 FF 2F 00")}));
        EXPECT_EQ(dlg.ControlWidget(IDC_DIVISION)->toolTip(), U("タイムコード: 1秒25フレーム、1フレーム40ティック (1秒1000ティック)"));
        list(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
        EXPECT_EQ(dlg.ControlWidget(IDC_DIVISION)->toolTip(), U("4分音符1つ480ティック"));
    });
}

// --- The filter -----------------------------------------------------------------

// A change applies at once to the rows listed: the kinds and channels
// hidden go, channels hide channel messages only, and showing every row
// again keeps nothing of the rows.  The row count says a filter is on and
// how many rows it hides.
TEST_F(ColumnsAndFilter, FilterHidesAndShowsAtOnce) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 96, {kSong}));
        struct Case {
            const char* what;
            std::uint16_t classes;
            std::uint16_t channels;
            std::vector<int> rows;
        };
        const std::uint16_t all = smf::RowFilter::kAllClasses;
        const auto bit = smf::RowFilter::ClassBit;
        const Case cases[] = {
            {"no notes", static_cast<std::uint16_t>(all & ~bit(EventClass::Notes)), 0xFFFF, {0, 1, 2, 3, 9, 10, 11}},
            {"no channel 2", all, static_cast<std::uint16_t>(0xFFFF & ~smf::RowFilter::ChannelBit(2)), {0, 1, 3, 4, 6, 7, 8, 10, 11}},
            {"texts", bit(EventClass::Texts), 0xFFFF, {0, 10}},
            {"tempo and other meta", static_cast<std::uint16_t>(bit(EventClass::TempoMeterKey) | bit(EventClass::OtherMeta)), 0xFFFF, {3, 11}},
            {"programs and controllers of channel 10", static_cast<std::uint16_t>(bit(EventClass::Programs) | bit(EventClass::Controllers)),
             smf::RowFilter::ChannelBit(10), {1}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            filter().setFilter({c.classes, c.channels});
            EXPECT_TRUE(model()->filtered());
            EXPECT_EQ(shown(), c.rows);
            const int n = static_cast<int>(c.rows.size());
            EXPECT_EQ(tools().Status()->text(),
                      U("行 - / %1 (絞り込み: 全 12 行、%2 行を非表示)").arg(n).arg(kSongRows - n));
        }
        filter().showAll();
        EXPECT_FALSE(model()->filtered());
        EXPECT_EQ(model()->shownRows().capacity(), 0u) << "nothing kept with every row shown";
        EXPECT_EQ(model()->rowCount(), kSongRows);
        EXPECT_EQ(tools().Status()->text(), U("行 - / 12"));
    });
}

// Find, go to, Ctrl+A, the copy and both saves work on the rows shown;
// shown again, the save and the copy are byte for byte what they were.
TEST_F(ColumnsAndFilter, FindGoToCopyAndSaveWorkOnTheRowsShown) {
    test::WithWindow(dlg, [&] {
        activate();
        list(test::Smf(0, 96, {kSong}));
        const std::string before = saved("before.txt");
        const std::string beforeUtf8 = saved("before-utf8.txt", 2);
        const QString copyBefore = copied();
        columns().setShown(ExtraColumns::Gate, true);
        columns().setShown(ExtraColumns::Number, true);

        filter().setClassShown(EventClass::Notes, false);
        const std::vector<int> rows = {0, 1, 2, 3, 9, 10, 11};
        ASSERT_EQ(shown(), rows);
        QString lines;
        std::string savedLines;
        for (const int r : rows) {
            lines += line(r);
            savedLines += std::string(model()->store().cell(r, 0)) + "  " + std::string(model()->store().cell(r, 1)) + "  " +
                          std::string(model()->store().cell(r, 2)) + "  " + std::string(model()->store().cell(r, 3)) + "\n";
        }
        // Every line feed, the lyric's too, as CR LF.
        for (std::size_t at = savedLines.find('\n'); at != std::string::npos; at = savedLines.find('\n', at + 2))
            savedLines.replace(at, 1, "\r\n");
        EXPECT_EQ(copied(), lines) << "Ctrl+A selects the rows shown";
        EXPECT_EQ(saved("filtered.txt"), savedLines);
        EXPECT_EQ(saved("filtered-utf8.txt", 2), lines.replace("\n", "\r\n").toStdString());
        // No. keeps the row's number in the listing.
        EXPECT_EQ(cell(4, columns().columnOf(ExtraColumns::Number)), "10");

        // Find: the notes' names are hidden; the bend is found.
        tools().OpenFind();
        tools().Find()->textBox()->setText(U("ﾉｰﾄ"));
        tools().FindNext(true);
        EXPECT_EQ(current(), -1) << tools().Find()->said().toStdString();
        EXPECT_EQ(tools().Find()->said(), U("「ﾉｰﾄ」は見つかりません"));
        tools().Find()->textBox()->setText(U("End of"));
        tools().FindNext(true);
        EXPECT_EQ(current(), 6);
        EXPECT_EQ(tools().Find()->said(), U("行 7 (No. 12) で見つかりました"));
        // A search of a made column skips the rows hidden: the notes' gates.
        tools().Find()->columnBox()->setCurrentIndex(columns().columnOf(ExtraColumns::Gate) + 1);
        tools().Find()->textBox()->setText(U("96"));
        tools().FindNext(true);
        EXPECT_EQ(tools().Find()->said(), U("「96」は見つかりません"));

        // Go to: a hidden row's number goes to the next row shown.
        tools().OpenGoTo();
        tools().GoTo(session::Place{session::RowNumber{5}});
        EXPECT_EQ(current(), 4);
        EXPECT_EQ(model()->storeRow(current()), 9);
        tools().GoTo(session::Place{session::TickPlace{100}});
        EXPECT_EQ(tools().GoToPlaceBox()->said(), U("行 5 (No. 10) に移動しました"));
        tools().GoTo(session::Place{session::TickPlace{193}});
        EXPECT_EQ(tools().GoToPlaceBox()->said(), U("そこから後に行はありません"));

        filter().showAll();
        EXPECT_EQ(copied(), copyBefore);
        EXPECT_EQ(saved("after.txt"), before);
        EXPECT_EQ(saved("after-utf8.txt", 2), beforeUtf8);
    });
}

// The current row stays current where it is still shown, at its place in
// the view; a current row hidden leaves the next row shown current,
// selecting nothing.  A filter that leaves nothing says so in the list.
TEST_F(ColumnsAndFilter, CurrentRowStaysAndAnEmptyResultSaysSo) {
    test::WithWindow(dlg, [&] {
        list(test::Smf(0, 96, {kSong}));
        view()->selectionModel()->setCurrentIndex(model()->index(9, 1),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        filter().setClassShown(EventClass::Notes, false);
        ASSERT_EQ(current(), 4);
        EXPECT_EQ(model()->storeRow(current()), 9);
        EXPECT_EQ(view()->currentIndex().column(), 1);
        EXPECT_EQ(view()->selectedRowRanges(), (std::vector<std::pair<int, int>>{{4, 4}}));
        EXPECT_EQ(tools().Status()->text(), U("行 5 / 7 (絞り込み: 全 12 行、5 行を非表示)"));

        filter().setClassShown(EventClass::PitchBend, false);
        EXPECT_EQ(model()->storeRow(current()), 10) << "the lyric after the bend";
        EXPECT_TRUE(view()->selectedRowRanges().empty());

        EXPECT_TRUE(view()->emptyText().isEmpty());
        filter().setFilter({0, 0xFFFF});
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_TRUE(view()->emptyText().contains(U("絞り込みの条件に合う行はありません"))) << view()->emptyText().toStdString();
        EXPECT_TRUE(view()->emptyText().contains(U("全 12 行")));
        EXPECT_EQ(tools().Status()->text(), U("行 - / 0 (絞り込み: 全 12 行、12 行を非表示)"));
        filter().showAll();
        EXPECT_TRUE(view()->emptyText().isEmpty());
        EXPECT_EQ(model()->rowCount(), kSongRows);
    });
}

// The filter from the list's menu, its box (Ctrl+L, or the button beside
// the row count) and its keys: each change applies at once, and the box
// follows the menu.
TEST_F(ColumnsAndFilter, FilterFromTheMenuTheBoxAndItsKey) {
    test::WithWindow(dlg, [&] {
        activate();
        list(test::Smf(0, 96, {kSong}));
        chooseInMenu({U("絞り込み"), U("ノート(&N)")});
        EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 9, 10, 11}));
        chooseInMenu({U("絞り込み"), U("チャンネル(&L)"), U("チャンネル 2(")});
        EXPECT_EQ(shown(), (std::vector<int>{0, 1, 3, 10, 11}));

        QTest::keyClick(host(), Qt::Key_L, Qt::ControlModifier);
        FilterBox* box = tools().FilterPanel();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->classBox(EventClass::Notes)->isChecked());
        EXPECT_FALSE(box->channelBox(2)->isChecked());
        EXPECT_TRUE(box->channelBox(1)->isChecked());
        EXPECT_EQ(box->said(), U("5 行を表示 (全 12 行)"));
        box->channelBox(2)->click();
        EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 9, 10, 11}));
        box->classBox(EventClass::Notes)->click();
        EXPECT_FALSE(model()->filtered());
        EXPECT_EQ(box->said(), U("全 12 行を表示"));

        // The menu's すべて表示, and the box follows it.
        box->classBox(EventClass::Texts)->click();
        EXPECT_EQ(model()->rowCount(), kSongRows - 2);
        chooseInMenu({U("絞り込み"), U("すべて表示")});
        EXPECT_FALSE(model()->filtered());
        EXPECT_TRUE(box->classBox(EventClass::Texts)->isChecked());
        box->close();

        // The button beside the row count opens the box too.
        auto* button = host()->findChild<QToolButton*>(QStringLiteral("filterButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        button->click();
        EXPECT_TRUE(box->isVisible());
    });
}

// A filter set before a listing filters its rows as they come, the rows'
// classes made on a thread of their own for a long track (or at once where
// no thread can be had), and keeps to the next listing and file.
TEST_F(ColumnsAndFilter, FilterSetBeforeAListingFiltersItsRows) {
    test::WithWindow(dlg, [&] {
        filter().setClassShown(EventClass::Notes, false);
        listing::TheListingShape().threadedFrom = 0;
        listing::TheListingShape().pageRows = 3;
        for (const long threadStarts : {-1L, 0L}) {
            SCOPED_TRACE(threadStarts < 0 ? "on threads" : "no thread to be had");
            hooks::testing::g_threadStartsBeforeFailure = threadStarts;
            list(test::Smf(0, 96, {kSong}));
            ASSERT_TRUE(test::WaitFor([&] { return shown() == std::vector<int>{0, 1, 2, 3, 9, 10, 11}; }, "the rows filtered"));
            EXPECT_EQ(model()->listedRows(), kSongRows);
            hooks::testing::g_threadStartsBeforeFailure = -1;
        }
    });
}

}  // namespace
