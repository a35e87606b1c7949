// Several tracks in one list, in time order, in the real window offscreen:
// the order and the Trk column, each track read with its own running
// status, the tracks chosen in the track list and all of them by Ctrl+M,
// the extra columns, the filter by track, find and go to, the row count,
// the copy and both saves; and the window's merged save against
// tarvok-list --merge's over the shared corpus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "app/tools/RollPane.h"
#include "roll/view/PianoRoll.h"
#include "hooks/Seams.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"
#include "tests/WindowFixture.h"
#include "tests/plain/Programs.h"

using test::Hex;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Format 1, 96 ticks a quarter.  Track 2's note-off at tick 96 is under its
// own running status (90), though track 3's note-on (91) comes between
// them in the merged list; track 3 at tick 96 goes on under its own (91).
const std::vector<BYTE> kConductor = Hex(R"(
    00 FF 51 03 07 A1 20          # tick 0   120 BPM
    00 FF 58 04 04 02 18 08       # tick 0   4/4
    83 00 FF 2F 00                # tick 384 end
)");
const std::vector<BYTE> kPiano = Hex(R"(
    00 90 3C 64                   # tick 0   ch 1 C4 on
    60 3C 00                      # tick 96  running status: its off
    00 FF 2F 00                   # tick 96  end
)");
const std::vector<BYTE> kBass = Hex(R"(
    30 91 28 50                   # tick 48  ch 2 E2 on
    30 28 00                      # tick 96  running status: its off
    00 FF 2F 00                   # tick 96  end
)");

// The merged rows' tracks (from 1) and ticks, in order: at one tick in the
// order of the tracks, then within the track.
const std::vector<std::pair<int, int>> kMergedOrder = {
    {1, 0}, {1, 0}, {2, 0}, {3, 48}, {2, 96}, {2, 96}, {3, 96}, {3, 96}, {1, 384}};

class MergedWindow : public test::WindowFixture {
protected:
    QListWidget* trackList() { return qobject_cast<QListWidget*>(dlg.ControlWidget(IDC_TRACKLIST)); }
    void listAll() {
        QTest::keyClick(host(), Qt::Key_M, Qt::ControlModifier);
        dlg.GetSession().waitForTiming();
    }
    // The rows' own four cells, in the order of the store.
    std::vector<std::string> ownCells(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < 4; ++c) cells.emplace_back(model()->store().cell(row, c));
        return cells;
    }
    int trkColumn() { return columns().columnOf(ExtraColumns::Track); }
    // The saved lines of the rows shown: each row's track number and its
    // four cells, joined by two blanks.
    std::string mergedLines(const char* end) {
        std::string lines;
        for (int r = 0; r < model()->rowCount(); ++r) {
            const int row = model()->storeRow(r);
            lines += std::to_string(dlg.GetSession().trackOfRow(row) + 1);
            for (const std::string& c : ownCells(row)) lines += "  " + c;
            lines += end;
        }
        return lines;
    }
};

// Every track by Ctrl+M: the rows in time order, the Trk column first in the
// view, each row's four cells those of its track's own listing (each track
// listed first after the file opens: from its start, with its own running
// status), dTime the row's own delta; the extra columns of the song.  A
// listing of one track after it is as before, four columns and its bytes.
TEST_F(MergedWindow, ListsEveryTrackInTimeOrderWithItsOwnCells) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        const std::vector<BYTE> song = test::Smf(1, 96, {kConductor, kPiano, kBass});
        std::vector<std::vector<std::vector<std::string>>> own(3);
        std::vector<std::string> ownSaves;
        std::vector<QString> ownCopies;
        for (int t = 1; t <= 3; ++t) {
            open(song);
            listTrack(t);
            for (int r = 0; r < model()->rowCount(); ++r) own[t - 1].push_back(ownCells(r));
            ownSaves.push_back(saved("own" + std::to_string(t) + ".txt"));
            ownCopies.push_back(copied());
        }
        ASSERT_EQ(trkColumn(), -1);

        open(song);
        listAll();
        ASSERT_TRUE(dlg.GetSession().merged());
        ASSERT_EQ(model()->rowCount(), static_cast<int>(kMergedOrder.size()));
        const int trk = trkColumn();
        ASSERT_GE(trk, 4);
        EXPECT_EQ(model()->headerData(trk, Qt::Horizontal, Qt::DisplayRole).toString(), U("Trk"));
        EXPECT_EQ(view()->horizontalHeader()->visualIndex(trk), 0) << "Trk reads first";
        columns().setShown(ExtraColumns::Ticks, true);
        columns().setShown(ExtraColumns::Time, true);
        columns().setShown(ExtraColumns::Meaning, true);
        columns().setShown(ExtraColumns::Gate, true);
        EXPECT_EQ(view()->horizontalHeader()->visualIndex(trkColumn()), 0) << "first with the other columns shown";
        EXPECT_EQ(view()->horizontalHeader()->visualIndex(columns().columnOf(ExtraColumns::Ticks)), 5);
        // The program shows Trk: it is not kept for the next start.
        Choices kept;
        tools().Keep(kept);
        ASSERT_TRUE(kept.columnsShown);
        EXPECT_EQ(*kept.columnsShown, (std::vector<ExtraColumns::Kind>{ExtraColumns::Ticks, ExtraColumns::Time,
                                                                       ExtraColumns::Meaning, ExtraColumns::Gate}));
        std::vector<std::size_t> next(3, 0);
        for (int r = 0; r < model()->rowCount(); ++r) {
            const auto [track, tick] = kMergedOrder[static_cast<std::size_t>(r)];
            EXPECT_EQ(cell(r, trk), QString::number(track)) << "row " << r;
            EXPECT_EQ(cell(r, columns().columnOf(ExtraColumns::Ticks)), QString::number(tick)) << "row " << r;
            EXPECT_EQ(ownCells(r), own[track - 1][next[track - 1]++]) << "row " << r;
        }
        // dTime is the delta in its own track: 96 after the note-on at 0,
        // though the row before it is at 48.
        EXPECT_EQ(ownCells(4)[1], "96");
        // Under each track's own running status: channel 1 and channel 2.
        EXPECT_TRUE(cell(4, columns().columnOf(ExtraColumns::Meaning)).startsWith(U("1ch C4(60)")));
        EXPECT_TRUE(cell(6, columns().columnOf(ExtraColumns::Meaning)).startsWith(U("2ch E2(40)")));
        EXPECT_EQ(cell(4, columns().columnOf(ExtraColumns::Time)), U("0:00:00.500"));
        // Each note's length to its own off.
        EXPECT_EQ(cell(2, columns().columnOf(ExtraColumns::Gate)), U("96"));
        EXPECT_EQ(cell(3, columns().columnOf(ExtraColumns::Gate)), U("48"));
        EXPECT_TRUE(tools().Status()->text().endsWith(U("/ 9"))) << tools().Status()->text().toStdString();

        // The track list stays "1" to n; one track listed again is as before.
        ASSERT_EQ(trackList()->count(), 3);
        EXPECT_EQ(trackList()->item(2)->text(), U("3"));
        columns().setShown(ExtraColumns::Ticks, false);
        columns().setShown(ExtraColumns::Time, false);
        columns().setShown(ExtraColumns::Meaning, false);
        columns().setShown(ExtraColumns::Gate, false);
        open(song);
        listTrack(2);
        EXPECT_EQ(trkColumn(), -1);
        EXPECT_EQ(model()->columnCount(), 4);
        EXPECT_EQ(saved("again.txt"), ownSaves[1]);
        EXPECT_EQ(copied(), ownCopies[1]);
        EXPECT_EQ(copied(ReportView::CopyAs::ShownCells), QString(ownCopies[1]).replace("  ", "\t"));
    });
}

// Track numbers chosen with Ctrl+click and Shift+click, then 解析開始: those
// tracks merged; one clicked alone lists it alone.
TEST_F(MergedWindow, TracksChosenInTheTrackListAreMerged) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        open(test::Smf(1, 96, {kConductor, kPiano, kBass}));
        QListWidget* tracks = trackList();
        const auto click = [&](int index, Qt::KeyboardModifiers keys) {
            QTest::mouseClick(tracks->viewport(), Qt::LeftButton, keys,
                              tracks->visualItemRect(tracks->item(index)).center());
        };
        click(1, Qt::NoModifier);
        click(2, Qt::ControlModifier);
        dlg.OnAnalyze();
        ASSERT_TRUE(dlg.GetSession().merged());
        std::vector<QString> trks;
        for (int r = 0; r < model()->rowCount(); ++r) trks.push_back(cell(r, trkColumn()));
        EXPECT_EQ(trks, (std::vector<QString>{"2", "3", "2", "2", "3", "3"}));

        click(0, Qt::NoModifier);
        click(2, Qt::ShiftModifier);
        dlg.OnAnalyze();
        EXPECT_EQ(model()->rowCount(), 9);
        EXPECT_EQ(dlg.GetSession().listing().merged, (std::vector<int>{0, 1, 2}));

        click(2, Qt::NoModifier);
        dlg.OnAnalyze();
        EXPECT_FALSE(dlg.GetSession().merged());
        EXPECT_EQ(model()->rowCount(), 3);
        EXPECT_EQ(trkColumn(), -1);
    });
}

// The filter's third set: the tracks, in its box and the list's menu,
// together with the kinds; every row again with すべて表示.  Find and go to
// take the rows shown, places in the song; the copy and both saves write
// each shown row's track before its cells.
TEST_F(MergedWindow, FilterFindGoToCopyAndSaves) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        open(test::Smf(1, 96, {kConductor, kPiano, kBass}));
        listAll();
        const std::string all = mergedLines("\r\n");
        EXPECT_EQ(saved("all.txt"), all);
        // The copy is the UTF-8 save's lines, with line feeds alone.
        const auto copyOfUtf8Save = [&] {
            return QString::fromStdString(saved("utf8.txt", 2)).replace("\r\n", "\n");
        };
        EXPECT_EQ(copied(), copyOfUtf8Save());
        EXPECT_TRUE(copied().startsWith(U("1  1,0  0  FF5103tttttt:ﾃﾝﾎﾟ  500000\n")));
        // The view's copy: Trk first, as the view shows it.
        EXPECT_TRUE(copied(ReportView::CopyAs::ShownCells).startsWith(U("1\t1,0\t0\tFF5103tttttt:ﾃﾝﾎﾟ\t500000\n")))
            << copied(ReportView::CopyAs::ShownCells).toStdString();

        tools().OpenFilter();
        FilterBox* box = tools().FilterPanel();
        ASSERT_NE(box->trackBox(1), nullptr);
        EXPECT_EQ(box->trackBox(3), nullptr) << "the tracks listed only";
        box->trackBox(1)->setChecked(false);  // track 2
        QTRY_COMPARE(model()->rowCount(), 6);
        for (int r = 0; r < model()->rowCount(); ++r) EXPECT_NE(cell(r, trkColumn()), U("2"));
        EXPECT_TRUE(tools().Status()->text().contains(U("全 9 行、3 行を非表示"))) << tools().Status()->text().toStdString();
        tools().Filter()->setClassShown(smf::EventClass::Notes, false);
        EXPECT_EQ(model()->rowCount(), 4);  // the conductor's three, track 3's end

        EXPECT_EQ(saved("shown.txt"), mergedLines("\r\n"));
        EXPECT_EQ(copied(), copyOfUtf8Save());
        EXPECT_TRUE(copied().endsWith(U("3  1,48  0  FF2F00:End of Track  FF2F00\n1  2,0  384  FF2F00:End of Track  FF2F00\n")));

        // Go to a place in the song: tick 96 is track 3's end, the first
        // row shown at or after it; a time, the same.
        tools().Filter()->setClassShown(smf::EventClass::Notes, true);
        tools().OpenGoTo();
        tools().GoTo(session::Place{session::TickPlace{96}});
        EXPECT_EQ(cell(current(), trkColumn()), U("3"));
        EXPECT_EQ(model()->storeRow(current()), 6);
        tools().GoTo(session::Place{session::TimePlace{250'000}});
        EXPECT_EQ(model()->storeRow(current()), 3);
        tools().GoTo(session::Place{session::RowNumber{5}});
        EXPECT_EQ(model()->storeRow(current()), 6) << "row 5 is track 2's, hidden";

        // The list's menu: a track hidden, every track shown again.
        chooseInMenu({U("絞り込み"), U("トラック"), U("トラック 3")});
        EXPECT_FALSE(tools().Filter()->trackShown(2));
        EXPECT_FALSE(box->trackBox(2)->isChecked());
        chooseInMenu({U("絞り込み"), U("トラック"), U("すべてのトラック")});
        EXPECT_TRUE(tools().Filter()->trackShown(1));
        EXPECT_TRUE(tools().Filter()->trackShown(2));
        EXPECT_EQ(model()->rowCount(), 9);

        // Find: the notes of the tracks shown, and in the Trk column.
        tools().Filter()->showAll();
        EXPECT_EQ(model()->rowCount(), 9);
        view()->setCurrentIndex(model()->index(0, 0));
        tools().OpenFind();
        tools().Find()->textBox()->setText(U("ﾉｰﾄon"));
        tools().FindNext(true);
        EXPECT_EQ(current(), 2);
        tools().FindNext(true);
        EXPECT_EQ(current(), 3);
        tools().Find()->columnBox()->setCurrentIndex(trkColumn() + 1);
        tools().Find()->textBox()->setText(U("1"));
        tools().FindNext(true);
        EXPECT_EQ(current(), 8) << tools().Find()->said().toStdString();
        EXPECT_EQ(saved("again.txt"), all);
    });
}

// A long merge lets window messages through between its pages as a track's
// listing does (a frame of 0 here: after every page): the buttons off while
// it runs, the bar rising from 0 towards 100 and back to 0 at the end, a
// save of the rows so far, and the list emptied by a message stopping it.
TEST_F(MergedWindow, LongMergeIsPacedAndStoppedAsATrackIs) {
    const std::vector<BYTE> song = test::Smf(1, 96, {test::WellFormedTrack(1, 30000), test::WellFormedTrack(2, 30000)});
    test::WithWindow(dlg, [&] {
        open(song);
        auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
        std::vector<int> values;
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) { values.push_back(v); });
        int pumps = 0, rowsAtSave = -1;
        const std::string soFar = (dir.path() / "so-far.txt").string();
        QMetaObject::invokeMethod(host(), [&] {
            ++pumps;
            EXPECT_FALSE(dlg.ControlWidget(IDC_ANALYZE)->isEnabled());
            EXPECT_FALSE(dlg.ControlWidget(IDC_BROWSE)->isEnabled());
            rowsAtSave = model()->store().rowCount();
            hooks::testing::AnswerFileDialog(soFar);
            dlg.OnSaveResult();
        }, Qt::QueuedConnection);
        dlg.OnAnalyzeAll();
        ASSERT_EQ(pumps, 1);
        const int rows = model()->rowCount();
        EXPECT_EQ(rows, 60002);
        ASSERT_GT(rowsAtSave, 0);
        ASSERT_LT(rowsAtSave, rows);
        // The rows so far: the first lines of the whole listing's save.
        const std::vector<BYTE> part = test::ReadFile(soFar);
        const std::string whole = saved("whole.txt");
        ASSERT_LT(part.size(), whole.size());
        EXPECT_EQ(whole.substr(0, part.size()), std::string(part.begin(), part.end()));
        EXPECT_EQ(std::string(part.end() - 2, part.end()), "\r\n");
        ASSERT_GE(values.size(), 3u);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1)) << testing::PrintToString(values);
        EXPECT_GT(*(values.end() - 2), 90);
        EXPECT_EQ(values.back(), 0);
        EXPECT_TRUE(dlg.ControlWidget(IDC_ANALYZE)->isEnabled());

        QMetaObject::invokeMethod(host(), [&] { test::EventList(dlg).DeleteAllItems(); }, Qt::QueuedConnection);
        dlg.OnAnalyzeAll();
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_FALSE(dlg.GetSession().listing().running);
        EXPECT_EQ(bar->value(), 0);
        dlg.OnAnalyzeAll();
        EXPECT_EQ(model()->rowCount(), rows);
    });
}

// The piano roll shows a merged list's notes, each in its track's colour,
// each note at its merged row; a track listed alone, by channel again.
TEST_F(MergedWindow, PianoRollPicturesTheMergedNotes) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        RollPane& pane = *tools().Roll();
        pane.setShown(true);
        PianoRoll& roll = *pane.roll();
        const auto pictured = [&] {
            return test::WaitFor([&] { return roll.picture() != nullptr && !roll.making(); }, "the picture made");
        };
        open(test::Smf(1, 96, {kConductor, kPiano, kBass}));
        listAll();
        ASSERT_TRUE(pictured());
        const roll::Picture& picture = *roll.picture();
        ASSERT_EQ(picture.Notes(), 2u);
        // The merged rows of the note-ons, their tracks, their lengths.
        EXPECT_EQ(picture.NoteAt(0), (roll::PictureNote{0, 96, 2, 1, 60, 1, 100, true}));
        EXPECT_EQ(picture.NoteAt(1), (roll::PictureNote{48, 48, 3, 2, 40, 2, 80, true}));
        EXPECT_EQ(roll.colourBy(), PianoRoll::ColourBy::Track);
        listTrack(2);
        ASSERT_TRUE(pictured());
        EXPECT_EQ(roll.picture()->Notes(), 1u);
        EXPECT_EQ(roll.colourBy(), PianoRoll::ColourBy::Channel);
        pane.setShown(false);
    });
}

// The made columns of a merged list cut into pages of a few rows (their
// places made again from where the merge stood, kept every few pages where
// the tracks are many) are tarvok-list's for the same rows: a file of 40
// tracks whose ticks interleave, and the corpus.
TEST_F(MergedWindow, PlacesOfShortPagesAreTarvokListsColumns) {
    std::signal(SIGPIPE, SIG_IGN);
    listing::TheListingShape().pageRows = 3;
    std::vector<std::vector<BYTE>> tracks;
    for (int t = 0; t < 40; ++t) {
        std::vector<BYTE> track;
        for (int n = 0; n < 5; ++n) {
            // Deltas of 1 to 7 ticks, so that the tracks cross each other.
            const BYTE step = static_cast<BYTE>(1 + (t * 3 + n) % 7);
            const BYTE on[] = {step, static_cast<BYTE>(0x90 | (t % 16)), static_cast<BYTE>(40 + n), 0x40};
            track.insert(track.end(), std::begin(on), std::end(on));
            const BYTE off[] = {1, static_cast<BYTE>(40 + n), 0x00};  // running status
            track.insert(track.end(), std::begin(off), std::end(off));
        }
        const BYTE end[] = {0, 0xFF, 0x2F, 0};
        track.insert(track.end(), std::begin(end), std::end(end));
        tracks.push_back(track);
    }
    std::vector<std::string> files = {dir.write("forty.mid", test::Smf(1, 96, tracks))};
    if (const auto corpus = test::CorpusDir(); !corpus.empty())
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
            if (entry.path().extension() == ".mid") files.push_back(entry.path().string());
    test::WithWindow(dlg, [&] {
        for (const ExtraColumns::Kind kind : {ExtraColumns::Ticks, ExtraColumns::Offset, ExtraColumns::Gate})
            columns().setShown(kind, true);
        for (const std::string& file : files) {
            hooks::testing::AnswerFileDialog(file);
            dlg.OnBrowse();
            if (!dlg.GetSession().file().loaded()) continue;
            dlg.OnAnalyzeAll();
            const test::Ran ran =
                test::RunProgram({TARVOK_LIST, "--merge", "--columns", "track,tick,offset,gate", "--lf", "-e", "utf-8", file});
            if (ran.exitCode != 0) continue;
            std::string lines;
            // Read from the last row up: each page's places made again
            // apart, not from the page before.
            std::vector<std::string> rows(static_cast<std::size_t>(model()->rowCount()));
            for (int r = model()->rowCount() - 1; r >= 0; --r) {
                std::string& line = rows[static_cast<std::size_t>(r)];
                for (const ExtraColumns::Kind kind : {ExtraColumns::Track, ExtraColumns::Ticks, ExtraColumns::Offset,
                                                      ExtraColumns::Gate})
                    line += (line.empty() ? "" : "  ") + cell(r, columns().columnOf(kind)).toStdString();
            }
            for (const std::string& line : rows) lines += line + "\n";
            ASSERT_TRUE(test::SameText(lines, ran.out)) << file;
        }
    });
}

// The window's merged save of every file of the shared corpus is the bytes
// tarvok-list --merge -e cp932 writes for it (which are checked against
// python3-mido's merge_tracks: tests/merge/check_merge.py).
TEST_F(MergedWindow, EveryCorpusFileMergedAsTarvokListMergesIt) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    std::signal(SIGPIPE, SIG_IGN);
    int files = 0;
    test::WithWindow(dlg, [&] {
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            if (entry.path().extension() != ".mid") continue;
            hooks::testing::AnswerFileDialog(entry.path().string());
            dlg.OnBrowse();
            if (!dlg.GetSession().file().loaded()) continue;
            dlg.OnAnalyzeAll();
            const test::Ran ran = test::RunProgram({TARVOK_LIST, "--merge", "-e", "cp932", entry.path().string()});
            if (ran.exitCode != 0) continue;
            ASSERT_TRUE(test::SameText(saved("merged.txt"), ran.out)) << entry.path();
            files += dlg.GetSession().listing().merged.size() > 1;
        }
    });
    EXPECT_GT(files, 0);
}

}  // namespace
