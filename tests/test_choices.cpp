// The choices that last from one start to the next (app/tools/Choices.h):
// read and written as they were, a file that is broken, unwritable or of a
// newer version changing nothing of the window's start, and a restart: two
// windows in turn over one file, offscreen.  The file is the test's own
// (the seams name it); the tests' main keeps $XDG_CONFIG_HOME in a
// temporary folder too, so that Qt's own file (QtProject.conf) stays out
// of the user's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/Choices.h"
#include "app/tools/FilterBox.h"
#include "app/tools/ListTools.h"
#include "hooks/Seams.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "smf/MeaningNames.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"

using test::Hex;

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string TextOf(const std::filesystem::path& path) {
    const std::optional<std::string> text = test::TextAt(path);
    return text ? *text : std::string();
}

class ChoicesTest : public ::testing::Test {
protected:
    ChoicesTest() {
        hooks::testing::UseSeams();
        hooks::testing::TheSeams().choicesFile = file.string();
    }
    ~ChoicesTest() override { hooks::testing::TheSeams().choicesFile.clear(); }

    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "tarvok" / "Tarvok.conf";
};

// What is written is read back, and a file that has none gives none.
TEST_F(ChoicesTest, AreReadAsTheyWereWritten) {
    EXPECT_FALSE(ReadChoices(QString::fromStdString(file.string())).columnsShown) << "no file yet";
    Choices choices;
    choices.windowGeometry = QByteArray("\x01\xD9\xD0\xCB some bytes", 15);
    choices.columnsShown = std::vector{ExtraColumns::Ticks, ExtraColumns::Gate, ExtraColumns::Meaning};
    choices.columnWidths = {{"meas", 80}, {"tick", 120}, {"meaning", 300}};
    choices.middleCOctave = smf::kMiddleCOctave3;
    choices.filterBoxPlace = QPoint(10, 600);
    choices.textReading = encoding::Reading::Latin1;
    choices.findBoxPlace = QPoint(700, 20);
    choices.goToBoxPlace = QPoint(-300, 400);  // on a screen left of the first
    choices.folder = "/home/user/MIDI \xe6\x9b\xb2";
    const QString path = QString::fromStdString(file.string());
    ASSERT_TRUE(WriteChoices(path, choices));
    const Choices read = ReadChoices(path);
    EXPECT_EQ(read.windowGeometry, choices.windowGeometry);
    EXPECT_EQ(read.columnsShown, choices.columnsShown);
    EXPECT_EQ(read.columnWidths, choices.columnWidths);
    EXPECT_EQ(read.textReading, choices.textReading);
    EXPECT_EQ(read.findBoxPlace, choices.findBoxPlace);
    EXPECT_EQ(read.goToBoxPlace, choices.goToBoxPlace);
    EXPECT_EQ(read.filterBoxPlace, choices.filterBoxPlace);
    EXPECT_EQ(read.middleCOctave, choices.middleCOctave);
    EXPECT_EQ(read.folder, choices.folder);
    EXPECT_NE(TextOf(file).find("version=1"), std::string::npos) << TextOf(file);

    // None shown is a choice too; what else the file holds stays.
    WriteText(file, TextOf(file) + "\n[future]\nsomething=else\n");
    choices.columnsShown = std::vector<ExtraColumns::Kind>{};
    ASSERT_TRUE(WriteChoices(path, choices));
    EXPECT_EQ(ReadChoices(path).columnsShown, choices.columnsShown);
    EXPECT_NE(TextOf(file).find("something=else"), std::string::npos) << TextOf(file);
}

// A file that is broken as a whole gives no choices; a value that is none
// of those written is left out, the others are taken.
TEST_F(ChoicesTest, WhatCantBeReadIsLeftOut) {
    std::filesystem::create_directories(file.parent_path());
    const QString path = QString::fromStdString(file.string());
    struct Case {
        const char* what;
        std::string text;
        bool anyColumns;  // the columns are still read
    } const cases[] = {
        {"bytes of no text", std::string("\x00\xFF\xFE[\x01=\x02\n\xC3(", 11), false},
        {"an empty file", "", false},
        {"odd values",
         "[columns]\nshown=tick, time, no such, tick\n[widths]\nmeas=abc\nvalue=-5\nname=99999999\nnone=40\ndtime=70\n"
         "[texts]\nreading=ebcdic\n[boxes]\nfind=12\ngoto=@Size(3 4)\nfilter=x\n[window]\ngeometry=not bytes\n"
         "[notes]\nmiddle-c=C5\n",
         true},
        {"a newer version's", "version=2\n[columns]\nshown=tick\n", false},
        {"a version that is no number", "version=two\n[columns]\nshown=tick\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        const Choices read = ReadChoices(path);
        EXPECT_TRUE(read.windowGeometry.isEmpty());
        EXPECT_FALSE(read.textReading);
        EXPECT_FALSE(read.findBoxPlace);
        EXPECT_FALSE(read.goToBoxPlace);
        EXPECT_FALSE(read.filterBoxPlace);
        EXPECT_FALSE(read.middleCOctave);
        if (c.anyColumns) {
            EXPECT_EQ(read.columnsShown, (std::vector{ExtraColumns::Ticks, ExtraColumns::Time}));
            EXPECT_EQ(read.columnWidths, (std::map<std::string, int>{{"dtime", 70}}));
        } else {
            EXPECT_FALSE(read.columnsShown);
            EXPECT_TRUE(read.columnWidths.empty());
        }
    }
    // A newer version's file is left as it was.
    WriteText(file, "version=2\n[columns]\nshown=tick\n");
    Choices choices;
    choices.columnsShown = std::vector{ExtraColumns::Offset};
    EXPECT_FALSE(WriteChoices(path, choices));
    EXPECT_EQ(TextOf(file), "version=2\n[columns]\nshown=tick\n");

    // A folder where the file should be.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_FALSE(ReadChoices(path).columnsShown);
    EXPECT_FALSE(WriteChoices(path, choices));
}

// A file that can't be written is left as it was, and says so to no one.
TEST_F(ChoicesTest, AFileThatCantBeWrittenKeepsWhatItHad) {
    std::filesystem::create_directories(file.parent_path());
    const QString path = QString::fromStdString(file.string());
    Choices choices;
    choices.columnsShown = std::vector{ExtraColumns::Ticks};
    ASSERT_TRUE(WriteChoices(path, choices));
    const std::string before = TextOf(file);
    if (!test::LockFolder(file.parent_path(), true)) GTEST_SKIP() << "the folder can't be made read-only here";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    choices.columnsShown = std::vector{ExtraColumns::Offset};
    const bool written = WriteChoices(path, choices);
    test::LockFolder(file.parent_path(), false);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    EXPECT_FALSE(written);
    EXPECT_EQ(TextOf(file), before);
}

// The window with a file that gives no choices starts as its template says:
// its size, the four columns and their widths, nothing else shown; Esc
// still ends it.  A file it can't write changes nothing of it either.
TEST_F(ChoicesTest, TheWindowStartsAsItsTemplateSaysWhateverTheFile) {
    // The window as it starts without any file of choices.
    const auto start = [] {
        CTarvokApp app;
        CTarvokDlg dlg;
        app.m_pMainWnd = &dlg;
        std::vector<int> shape;
        const INT_PTR ended = test::RunModal(dlg, [&] {
            QWidget* host = dlg.GetSafeWidget();
            shape = {host->width(), host->height(), host->minimumWidth(), host->minimumHeight()};
            auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
            for (int c = 0; c < view->model()->columnCount(); ++c) shape.push_back(view->horizontalHeader()->sectionSize(c));
            shape.push_back(static_cast<int>(qobject_cast<ListModel*>(view->model())->textReading()));
            QTest::keyClick(host, Qt::Key_Escape);
        });
        app.m_pMainWnd = nullptr;
        EXPECT_EQ(ended, IDCANCEL) << "Esc ends the window";
        return shape;
    };
    hooks::testing::TheSeams().choicesFile.clear();
    const std::vector<int> plain = start();
    ASSERT_EQ(plain.size(), 4u + 4u + 1u) << "the four columns";
    EXPECT_EQ(plain[0], plain[2]) << "the template's size";
    EXPECT_EQ(plain[1], plain[3]);

    hooks::testing::TheSeams().choicesFile = file.string();
    std::filesystem::create_directories(file.parent_path());
    const std::string cases[] = {
        std::string("\xFF\xFE\x00garbage", 10),
        "version=3\n[window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n[columns]\nshown=tick\n",
        "[window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0)\n[texts]\nreading=klingon\n",
    };
    for (const std::string& text : cases) {
        WriteText(file, text);
        EXPECT_EQ(start(), plain) << text;
    }
    std::filesystem::remove(file);
    if (test::LockFolder(file.parent_path(), true)) {
        EXPECT_EQ(start(), plain) << "a folder that takes no file";
        test::LockFolder(file.parent_path(), false);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// The window, its columns, the reading and the boxes are after a restart as
// the user left them: two windows in turn over one file.
TEST_F(ChoicesTest, ARestartKeepsTheWindowItsColumnsTheReadingAndTheBoxes) {
    const std::vector<BYTE> song = test::Smf(0, 96, {Hex("00 FF 03 04 53 6F 6E 67  00 90 3C 64  60 80 3C 40  00 FF 2F 00")});
    const std::string midi = dir.write("song.mid", song);
    struct Left {
        QSize size;
        int measWidth = 0;
        QPoint findPlace, filterPlace;
        int columns = 0;
    } left;
    {
        CTarvokApp app;
        CTarvokDlg dlg;
        app.m_pMainWnd = &dlg;
        test::WithWindow(dlg, [&] {
            QWidget* host = dlg.GetSafeWidget();
            ASSERT_TRUE(test::Exposed(host));
            host->resize(host->size() + QSize(200, 120));
            hooks::testing::AnswerFileDialog(midi);
            dlg.OnBrowse();
            dlg.OnAnalyze();
            ListTools& tools = *dlg.GetListTools();
            tools.Columns()->setShown(ExtraColumns::Ticks, true);
            tools.Columns()->setShown(ExtraColumns::Offset, true);
            auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
            qobject_cast<ListModel*>(view->model())->setTextReading(encoding::Reading::Latin1);
            // The user drags Meas's divider 30 pixels to the right.
            QHeaderView* header = view->horizontalHeader();
            const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
            const int y = header->height() / 2;
            left.measWidth = header->sectionSize(0) + 30;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, y));
            QTest::mouseMove(header->viewport(), QPoint(divider + 15, y));
            QTest::mouseMove(header->viewport(), QPoint(divider + 30, y));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 30, y));
            ASSERT_EQ(header->sectionSize(0), left.measWidth) << "the drag did not size the column";
            tools.OpenFind();
            tools.Find()->move(tools.Find()->pos() + QPoint(-40, 25));
            left.findPlace = tools.Find()->pos();
            tools.Find()->close();
            tools.Columns()->setMiddleCOctave(smf::kMiddleCOctave3);
            tools.OpenFilter();
            tools.FilterPanel()->move(QPoint(2, 3));  // where it fits on the screen
            left.filterPlace = tools.FilterPanel()->pos();
            tools.FilterPanel()->close();
            left.size = host->size();
            left.columns = view->model()->columnCount();
        });
        app.m_pMainWnd = nullptr;
    }
    ASSERT_TRUE(std::filesystem::exists(file));

    CTarvokApp app;
    CTarvokDlg dlg;
    app.m_pMainWnd = &dlg;
    test::WithWindow(dlg, [&] {
        QWidget* host = dlg.GetSafeWidget();
        EXPECT_EQ(host->size(), left.size);
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        auto* model = qobject_cast<ListModel*>(view->model());
        ListTools& tools = *dlg.GetListTools();
        EXPECT_EQ(tools.Columns()->shown(), (std::vector{ExtraColumns::Ticks, ExtraColumns::Offset}));
        EXPECT_EQ(model->columnCount(), left.columns);
        EXPECT_EQ(view->horizontalHeader()->sectionSize(0), left.measWidth);
        EXPECT_EQ(model->textReading(), encoding::Reading::Latin1);
        tools.OpenFind();
        EXPECT_EQ(tools.Find()->pos(), left.findPlace);
        tools.Find()->close();
        EXPECT_EQ(tools.Columns()->middleCOctave(), smf::kMiddleCOctave3);
        tools.OpenFilter();
        EXPECT_EQ(tools.FilterPanel()->pos(), left.filterPlace);
        tools.FilterPanel()->close();
        // The dialogs start in the folder of the file opened last time.
        hooks::testing::AnswerFileDialog(std::nullopt);
        dlg.OnBrowse();
        ASSERT_FALSE(hooks::testing::TheSeams().fileRequests.empty());
        EXPECT_EQ(hooks::testing::TheSeams().fileRequests.back().folder, dir.path().string());
    });
    app.m_pMainWnd = nullptr;
}

}  // namespace
