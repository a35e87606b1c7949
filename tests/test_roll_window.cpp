// The piano roll in the real window offscreen: hidden at first, shown and
// hidden by Ctrl+R and the list's menu above the list in a splitter, the
// window's least height grown by it, its state kept for the next start; in
// step with the list (the band follows the list's scroll, the line the
// current row, a click or Enter goes to the first row at or after its
// time, the filter hides its notes too); what it says of a track with no
// notes and of a note never closed; the copy and the PNG save through the
// program's file dialog; made with and without a thread of its own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/Choices.h"
#include "app/tools/ListTools.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "roll/view/PianoRoll.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"
#include "tests/WindowFixture.h"

using test::Hex;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Format 0, 96 ticks a quarter: notes on channels 1 and 2, one never closed.
const std::vector<BYTE> kSong = Hex(R"(
    00 FF 51 03 07 A1 20    # 0  tick 0: 120 BPM
    00 90 3C 64             # 1  tick 0: ch 1 C4 on, off at row 3
    00 91 40 50             # 2  tick 0: ch 2 E4 on, never off
    60 80 3C 40             # 3  tick 96: ch 1 C4 off
    60 B0 07 64             # 4  tick 192: a controller
    00 90 43 64             # 5  tick 192: ch 1 G4 on
    60 80 43 40             # 6  tick 288: its off
    00 FF 2F 00             # 7  tick 288: end of track
)");

// A track of count notes of channel 1, one a quarter (two rows each).
std::vector<BYTE> LongTrack(int count) {
    std::vector<BYTE> t;
    for (int i = 0; i < count; ++i) {
        const BYTE key = static_cast<BYTE>(48 + i % 24);
        for (const BYTE b : {BYTE{0x00}, BYTE{0x90}, key, BYTE{0x64}, BYTE{0x60}, BYTE{0x80}, key, BYTE{0x40}})
            t.push_back(b);
    }
    for (const BYTE b : {BYTE{0x00}, BYTE{0xFF}, BYTE{0x2F}, BYTE{0x00}}) t.push_back(b);
    return t;
}

}  // namespace

class RollWindow : public test::WindowFixture {
protected:
    RollPane& pane() { return *dlg.GetListTools()->Roll(); }
    PianoRoll& roll() { return *pane().roll(); }
    // Waits until the picture of the listing is shown.
    bool pictured() {
        return test::WaitFor([&] { return roll().picture() != nullptr && !roll().making(); }, "the picture made");
    }
    QPoint onNote(double tick, int key) { return {roll().xOfTick(tick), roll().keyRect(key).center().y()}; }
};

// Hidden at first, the list where the template puts it; Ctrl+R shows the
// picture above the list, the window's least height grown by it and the
// list as high as before; the list's menu item hides it again, and the
// list has its place back.  Its state is what the window keeps.
TEST_F(RollWindow, ShownAndHiddenByKeyAndMenu) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        const QRect listed = view()->geometry();
        const int least = host()->minimumHeight();
        const int below = host()->height() - listed.bottom();
        EXPECT_FALSE(pane().splitter()->isVisible());

        QTest::keyClick(host(), Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(pane().isShown());
        EXPECT_TRUE(roll().isVisible());
        EXPECT_GT(host()->minimumHeight(), least + roll().minimumSizeHint().height() - 1);
        EXPECT_GE(host()->height(), host()->minimumHeight());
        const QRect rollPlace(roll().mapTo(host(), QPoint()), roll().size());
        EXPECT_LE(rollPlace.bottom(), view()->geometry().top());
        EXPECT_EQ(rollPlace.top(), listed.top());
        EXPECT_EQ(view()->width(), listed.width());
        EXPECT_GE(view()->height(), listed.height());
        EXPECT_EQ(roll().message(), U("トラックを解析すると、その音符がここに描かれます"));
        Choices kept;
        dlg.GetListTools()->Keep(kept);
        EXPECT_EQ(kept.rollShown, true);

        chooseInMenu({U("ピアノロール")});
        EXPECT_FALSE(pane().isShown());
        EXPECT_FALSE(pane().splitter()->isVisible());
        EXPECT_EQ(host()->minimumHeight(), least);
        EXPECT_EQ(view()->geometry().topLeft(), listed.topLeft());
        EXPECT_EQ(view()->geometry().bottom(), host()->height() - below);
        dlg.GetListTools()->Keep(kept);
        EXPECT_EQ(kept.rollShown, false);
    });
}


// The band is the rows in view and follows the list's scroll; the line is
// the current row; a click on the picture goes to the first row at or after
// its time, and so does Enter at the keyboard's place, reached by F6.
TEST_F(RollWindow, InStepWithTheList) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        pane().setShown(true);
        constexpr int kNotes = 300;
        list(test::Smf(0, 96, {LongTrack(kNotes)}));
        ASSERT_EQ(model()->rowCount(), 2 * kNotes + 1);
        ASSERT_TRUE(pictured());
        EXPECT_EQ(roll().picture()->Notes(), std::size_t{kNotes});
        // Row r's tick: 96 a note, its on and off rows.
        const auto tickOf = [](int row) { return static_cast<std::uint32_t>((row + 1) / 2 * 96); };
        ASSERT_TRUE(roll().band());
        EXPECT_EQ(roll().band()->first, 0u);
        for (const int top : {200, 451}) {
            view()->verticalScrollBar()->setValue(top);
            const int first = view()->firstVisibleRow();
            ASSERT_GT(first, 0);
            ASSERT_TRUE(roll().band());
            EXPECT_EQ(roll().band()->first, tickOf(first)) << top;
            EXPECT_GT(roll().band()->second, roll().band()->first);
        }
        view()->setCurrentIndex(model()->index(100, 0));
        EXPECT_EQ(roll().currentTick(), tickOf(100));

        // A click between two notes' starts: the first row after it.
        const double tick = 96 * 40 + 30;
        QTest::mouseClick(roll().viewport(), Qt::LeftButton, {},
                          QPoint(roll().xOfTick(tick), roll().notesRect().center().y()));
        const double clicked = roll().tickAtX(roll().xOfTick(tick));
        const int expected = static_cast<int>(std::ceil(std::ceil(clicked) / 96.0)) * 2 - 1;
        EXPECT_EQ(current(), expected);
        EXPECT_TRUE(view()->selectionModel()->isRowSelected(expected, {}));

        // The keyboard: F6 into the picture, Home, Enter: the first row; F6 back.
        view()->setFocus();
        QTest::keyClick(host(), Qt::Key_F6);
        ASSERT_TRUE(roll().hasFocus());
        QTest::keyClick(&roll(), Qt::Key_Home);
        QTest::keyClick(&roll(), Qt::Key_Return);
        EXPECT_EQ(current(), 0);
        EXPECT_TRUE(pane().isShown());  // Enter in the picture does not end the program
        QTest::keyClick(&roll(), Qt::Key_F6);
        EXPECT_TRUE(view()->hasFocus());
    });
}

// The filter's hidden kinds and channels are hidden in the picture, its keys
// named as the 内容 column names them; a note never closed is drawn to the
// end and says so; a track with no notes says so; a listing shown after it
// was listed is pictured then, and goes with its file.
TEST_F(RollWindow, FilterHangingNotesAndNone) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        list(test::Smf(0, 96, {kSong}));
        EXPECT_EQ(roll().picture(), nullptr);  // nothing made while hidden
        pane().setShown(true);
        ASSERT_TRUE(pictured());
        ASSERT_EQ(roll().message(), QString());
        const QString open = roll().textAt(onNote(250, 0x40));
        EXPECT_TRUE(open.contains(U("終わりがありません"))) << open.toStdString();
        EXPECT_TRUE(open.contains(U("行 3"))) << open.toStdString();
        const QString closed = roll().textAt(onNote(20, 0x3C));
        EXPECT_TRUE(closed.contains(U("長さ 96 tick"))) << closed.toStdString();
        EXPECT_FALSE(closed.contains(U("終わりがありません")));

        // The keys named as 音名 names them in the 内容 column.
        const QPoint c4(2, roll().keyRect(60).center().y());
        EXPECT_EQ(roll().textAt(c4), "C4(60)");
        dlg.GetListTools()->Columns()->setMiddleCOctave(smf::kMiddleCOctave3);
        EXPECT_EQ(roll().textAt(c4), "C3(60)");
        dlg.GetListTools()->Columns()->setMiddleCOctave(smf::kMiddleCOctave4);

        ListFilter& filter = *dlg.GetListTools()->Filter();
        filter.setChannelShown(2, false);
        EXPECT_TRUE(roll().textAt(onNote(250, 0x40)).isEmpty());
        EXPECT_FALSE(roll().textAt(onNote(20, 0x3C)).isEmpty());
        filter.setClassShown(smf::EventClass::Notes, false);
        EXPECT_EQ(roll().message(), U("フィルタで音符がすべて隠れています"));
        filter.showAll();
        EXPECT_EQ(roll().message(), QString());

        list(test::Smf(0, 96, {Hex("00 FF 51 03 07 A1 20  00 B0 07 64  00 FF 2F 00")}));
        ASSERT_TRUE(pictured());
        EXPECT_EQ(roll().message(), U("音符はありません"));
        // Another file: the picture of the track before goes.
        hooks::testing::AnswerFileDialog(dir.write("other.mid", test::Smf(0, 96, {kSong})));
        dlg.OnBrowse();
        ASSERT_TRUE(test::WaitFor([&] { return roll().picture() == nullptr; }, "the picture of the file before gone"));
        EXPECT_EQ(roll().message(), U("トラックを解析すると、その音符がここに描かれます"));
    });
}

// Made on a thread of its own, or on the window's where none can be had.
TEST_F(RollWindow, MadeWithOrWithoutAThread) {
    test::WithWindow(dlg, [&] {
        pane().setShown(true);
        for (const int starts : {-1, 0}) {
            hooks::testing::g_threadStartsBeforeFailure = starts;
            list(test::Smf(0, 96, {LongTrack(20000)}));
            ASSERT_TRUE(pictured()) << starts;
            EXPECT_EQ(roll().picture()->Notes(), std::size_t{20000});
        }
    });
}

// Ctrl+C in the picture puts it on the clipboard (the list's Ctrl+C still
// copies rows); Ctrl+S there saves it as PNG where the file dialog says, and
// a save that fails says which file and why; the list's menu does both.
TEST_F(RollWindow, CopiedAndSavedAsPng) {
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        QTest::keyClick(host(), Qt::Key_R, Qt::ControlModifier);
        list(test::Smf(0, 96, {kSong}));
        ASSERT_TRUE(pictured());
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 8);
        EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasImage());
        QTest::keyClick(host(), Qt::Key_F6);
        ASSERT_TRUE(roll().hasFocus());
        QTest::keyClick(&roll(), Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_FALSE(copied.isNull());
        EXPECT_EQ(copied.size(), roll().viewport()->size());

        const std::string path = dir.path() / "roll.png";
        hooks::testing::AnswerFileDialog(path);
        QTest::keyClick(&roll(), Qt::Key_S, Qt::ControlModifier);
        const std::vector<BYTE> png = test::ReadFile(path);
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(std::vector<BYTE>(png.begin(), png.begin() + 8), Hex("89 50 4E 47 0D 0A 1A 0A"));
        EXPECT_EQ(QImage(QString::fromStdString(path)).size(), copied.size());
        EXPECT_TRUE(hooks::testing::TheSeams().messageBoxes.empty());

        const std::string nowhere = dir.path() / "no-such-folder" / "roll.png";
        hooks::testing::AnswerFileDialog(nowhere);
        chooseInMenu({U("ピアノロールの図をPNG")});
        ASSERT_EQ(hooks::testing::TheSeams().messageDetails.size(), 1u);
        EXPECT_NE(hooks::testing::TheSeams().messageDetails[0].find(nowhere), std::string::npos)
            << hooks::testing::TheSeams().messageDetails[0];
    });
}

// A start after one that left the picture shown shows it, as high as it
// was left.
TEST_F(RollWindow, ShownAtTheStartAsLeft) {
    const std::string file = dir.path() / "Tarvok.conf";
    Choices left;
    left.rollShown = true;
    left.rollHeight = 260;
    ASSERT_TRUE(WriteChoices(QString::fromStdString(file), left));
    hooks::testing::TheSeams().choicesFile = file;
    test::WithWindow(dlg, [&] {
        ASSERT_TRUE(test::Activate(host()));
        ASSERT_TRUE(pane().isShown());
        EXPECT_TRUE(roll().isVisible());
        EXPECT_EQ(roll().height(), 260);
    });
}

// The state kept: shown or not and the picture's height, read back as
// written; values that are none of those written are left out.
TEST(RollChoices, KeptAndReadBack) {
    test::TempDir dir;
    const QString file = QString::fromStdString(dir.path() / "Tarvok.conf");
    Choices choices;
    choices.rollShown = true;
    choices.rollHeight = 180;
    ASSERT_TRUE(WriteChoices(file, choices));
    const Choices read = ReadChoices(file);
    EXPECT_EQ(read.rollShown, true);
    EXPECT_EQ(read.rollHeight, 180);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("roll/shown", "maybe");
        settings.setValue("roll/height", "tall");
    }
    const Choices bad = ReadChoices(file);
    EXPECT_FALSE(bad.rollShown);
    EXPECT_FALSE(bad.rollHeight);
}
