// The piano roll's widget offscreen: notes at known ticks and keys drawn at
// known pixels at two zooms, bar and beat lines under them, a note never
// closed striped and marked at its end, a click and Enter asking for the
// first row at or after their time, the band of the rows in view and the
// line of the current row, the filter, a picture of no notes, a list of
// several tracks coloured by track, what the pointer is told, the octave's
// names, zoom by keys and wheel, the copy and the PNG, a picture made on a
// thread and without one, and its colours under light and dark palettes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "hooks/FailurePoints.h"
#include "roll/model/ListRows.h"
#include "roll/model/Picture.h"
#include "roll/view/PianoRoll.h"
#include "roll/view/RollColours.h"
#include "smf/MeaningNames.h"
#include "smf/NoteGates.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"
#include "tests/TestSupport.h"

using test::Hex;

namespace {

// Format 1, 96 ticks a quarter: a conductor track (120 BPM, 4/4, G major)
// and a track of notes.
const std::vector<BYTE> kConductor = Hex(R"(
    00 FF 51 03 07 A1 20       # tick 0: 500,000 us a quarter
    00 FF 58 04 04 02 18 08    # 4/4
    00 FF 59 02 01 00          # G major
    00 FF 2F 00)");
const std::vector<BYTE> kNotes = Hex(R"(
    00 90 3C 7F     # row 0, tick 0: C4, channel 1, velocity 127, to 96
    00 91 40 40     # row 1, tick 0: E4, channel 2, velocity 64, to 192
    60 80 3C 40     # row 2, tick 96: C4 off
    00 B0 07 64     # row 3, tick 96: a controller
    60 81 40 40     # row 4, tick 192: E4 off
    00 90 43 20     # row 5, tick 192: G4, velocity 32, never closed
    81 40 90 48 50  # row 6, tick 384: C5, velocity 80, to 480
    60 80 48 40     # row 7, tick 480
    00 FF 2F 00     # row 8, tick 480: the track's end
)");

// A listed track: its file, its note lengths, its picture and its rows.
struct Listed {
    std::vector<BYTE> file;
    std::shared_ptr<const std::uint8_t[]> owner;
    std::shared_ptr<const smf::NoteGates> gates;
    std::shared_ptr<const roll::Picture> picture;
    std::shared_ptr<const roll::ListRows> rows;
    roll::PictureTiming timing;
};

Listed ListTrack(std::vector<BYTE> file, int track) {
    Listed l;
    l.file = std::move(file);
    l.owner = std::shared_ptr<const std::uint8_t[]>(l.file.data(), [](const std::uint8_t*) {});
    const smf::FileLayout layout = smf::ReadFileLayout(l.file.data(), l.file.size());
    const smf::TrackChunk& chunk = layout.trackChunks.at(static_cast<std::size_t>(track));
    const smf::TrackBytes bytes{l.file.data(), static_cast<int>(l.file.size()), chunk.start, chunk.end};
    smf::RowState from;
    from.pos = static_cast<int>(chunk.start);
    l.gates = std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(l.owner, bytes, from));
    const int size = static_cast<int>(l.file.size());
    l.timing = {smf::TimingOfTrack(layout, l.file.data(), size, track),
                smf::MarksOfTrack(layout, l.file.data(), size, track), layout.division};
    l.picture = std::make_shared<const roll::Picture>(roll::MakePicture(l.gates, l.timing));
    l.rows = std::make_shared<roll::PlacesRows>(roll::PlacesOfTrack(l.owner, bytes));
    return l;
}

Listed TheTrack() { return ListTrack(test::Smf(1, 96, {kConductor, kNotes}), 1); }

// A roll shown offscreen whose notes' strip is width pixels wide.
class Roll {
public:
    explicit Roll(int width = 480, int height = 240) {
        roll.setPalette(QApplication::style()->standardPalette());
        roll.resize(width + 100, height);
        roll.show();
        roll.resize(roll.width() + width - roll.notesRect().width(), height);
    }
    // The picture as shown, in the viewport's pixels.
    QImage Shot() { return roll.pictureImage(); }
    const roll::RollColours Colours() const { return roll::RollColours::Of(roll.palette()); }
    // The first pixel line of a key's row and, where the row is three
    // pixels or more, the one under it: inside the key's notes.
    int Y(int key) const {
        const QRect notes = roll.notesRect();
        const int keys = roll.highKey() - roll.lowKey() + 1;
        const int row = roll.highKey() - key;
        const int top = notes.top() + row * notes.height() / keys;
        const int next = notes.top() + (row + 1) * notes.height() / keys;
        return next - top >= 3 ? top + 1 : top;
    }
    // The x of a tick under the view, as the roll's geometry gives it.
    int X(double tick) const {
        return roll.notesRect().left() + static_cast<int>(std::floor((tick - roll.startTick()) / roll.ticksPerPixel()));
    }
    PianoRoll roll;
};

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

bool Striped(const QImage& image, int x0, int x1, int y, QRgb note, QRgb stripe) {
    bool plain = false, striped = false;
    for (int x = x0; x <= x1; ++x) {
        const QRgb p = At(image, x, y);
        if (p == note)
            plain = true;
        else if (p == stripe)
            striped = true;
        else
            return false;
    }
    return plain && striped;
}

// Notes at known ticks and keys, at a pixel a tick (the whole track) and at
// four pixels a tick from tick 96: each note's first column marked, its
// columns in its channel's colour and its velocity's shade, beat and bar
// lines under the notes, the note never closed striped to the track's end
// and marked there.
TEST(PianoRoll, NotesAtKnownPixelsAtTwoZooms) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    ASSERT_EQ(r.roll.lowKey(), 60);
    ASSERT_EQ(r.roll.highKey(), 72);
    ASSERT_DOUBLE_EQ(r.roll.ticksPerPixel(), 1.0);
    const roll::RollColours c = r.Colours();
    const int left = r.roll.notesRect().left();
    QImage shot = r.Shot();
    // C4: channel 1 (colour 0), velocity 127 (shade 7), ticks 0..95.
    EXPECT_EQ(At(shot, left + 0, r.Y(60)), c.noteStart[0][7]);
    EXPECT_EQ(At(shot, left + 1, r.Y(60)), c.note[0][7]);
    EXPECT_EQ(At(shot, left + 95, r.Y(60)), c.note[0][7]);
    EXPECT_EQ(At(shot, left + 96, r.Y(60)), c.empty[0][1]);  // a beat line
    EXPECT_EQ(At(shot, left + 97, r.Y(60)), c.empty[0][0]);
    // E4: channel 2, velocity 64 (shade 4), ticks 0..191.
    EXPECT_EQ(At(shot, left + 0, r.Y(64)), c.noteStart[1][4]);
    EXPECT_EQ(At(shot, left + 191, r.Y(64)), c.note[1][4]);
    EXPECT_EQ(At(shot, left + 192, r.Y(64)), c.empty[0][1]);
    // C5 from 384 (bar 2's line under its note-on), velocity 80.
    EXPECT_EQ(At(shot, left + 383, r.Y(72)), c.empty[0][0]);
    EXPECT_EQ(At(shot, left + 384, r.Y(72)), c.noteStart[0][5]);
    EXPECT_EQ(At(shot, left + 479, r.Y(72)), c.note[0][5]);
    EXPECT_EQ(At(shot, left + 384, r.Y(71)), c.empty[0][2]);  // bar 2's line, B4's row
    EXPECT_EQ(At(shot, left + 100, r.Y(61)), c.empty[1][0]);  // a black key's row
    // G4, never closed, velocity 32: from 192 to the end, striped, and a
    // triangle of the text's colour that ends where it ends.
    EXPECT_EQ(At(shot, left + 192, r.Y(67)), c.noteStart[0][2]);
    EXPECT_TRUE(Striped(shot, left + 200, left + 220, r.Y(67), c.note[0][2], c.openStripe[0][2]));
    const QRect g4 = r.roll.keyRect(67);
    EXPECT_EQ(At(shot, left + 477, g4.center().y()), c.text.rgb());
    EXPECT_NE(At(shot, left + 400, g4.center().y()), c.text.rgb());

    // Four pixels a tick from tick 96.
    r.roll.setView(96, 0.25);
    ASSERT_EQ(r.roll.startTick(), 96);
    shot = r.Shot();
    EXPECT_EQ(At(shot, left + 0, r.Y(60)), c.empty[0][1]);  // C4 has ended; tick 96's beat line
    EXPECT_EQ(At(shot, left + 1, r.Y(60)), c.empty[0][0]);
    EXPECT_EQ(At(shot, left + 0, r.Y(64)), c.note[1][4]);     // E4 goes on, its note-on out of view
    EXPECT_EQ(At(shot, left + 383, r.Y(64)), c.note[1][4]);   // tick 191.75
    EXPECT_EQ(At(shot, left + 384, r.Y(64)), c.empty[0][1]);  // tick 192
    EXPECT_EQ(At(shot, left + 383, r.Y(67)), c.empty[0][0]);
    EXPECT_EQ(At(shot, left + 384, r.Y(67)), c.noteStart[0][2]);
    EXPECT_TRUE(Striped(shot, left + 390, left + 420, r.Y(67), c.note[0][2], c.openStripe[0][2]));
    EXPECT_EQ(r.X(192), left + 384);
}

// A click asks for the first row at or after the time clicked; past the
// last row's time, for the last row; in the key names, for none.  Enter
// asks at the keyboard's place, which a click, the arrows and Home move.
TEST(PianoRoll, ClickAndEnterAskForTheRowAtTheirTime) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    QSignalSpy asked(&r.roll, &PianoRoll::rowAsked);
    const int y = r.Y(65);
    const auto click = [&](int x) {
        QTest::mouseClick(r.roll.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        return asked.isEmpty() ? -1 : asked.takeFirst().at(0).toInt();
    };
    EXPECT_EQ(click(r.X(0)), 0);
    EXPECT_EQ(click(r.X(96)), 2);   // rows 2 and 3 are at tick 96
    EXPECT_EQ(click(r.X(100)), 4);  // the next row, at tick 192
    EXPECT_EQ(click(r.X(479)), 7);  // tick 480
    EXPECT_EQ(click(r.roll.notesRect().left() - 5), -1);
    r.roll.setFocus();
    QTest::mouseClick(r.roll.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.X(200), y));
    asked.clear();
    QTest::keyClick(&r.roll, Qt::Key_Return);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.takeFirst().at(0).toInt(), 6);
    QTest::keyClick(&r.roll, Qt::Key_Home);
    QTest::keyClick(&r.roll, Qt::Key_Enter);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.takeFirst().at(0).toInt(), 0);
    QTest::keyClick(&r.roll, Qt::Key_Right, Qt::ShiftModifier);  // a pixel: tick 1
    QTest::keyClick(&r.roll, Qt::Key_Space);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.takeFirst().at(0).toInt(), 2);
    // Zoomed in, a click stands for its own time.
    r.roll.setView(96, 0.25);
    EXPECT_EQ(click(r.X(192)), 4);
    EXPECT_EQ(click(r.X(191.75)), 4);
}

// The rows in view are a band from the first's tick to the last's, the
// current row a line at its tick; zoomed in, the picture follows them.
TEST(PianoRoll, BandOfTheRowsInViewAndLineOfTheCurrentRow) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    const QImage before = r.Shot();
    r.roll.setRowsInView(4, 6);  // ticks 192 to 384
    r.roll.setCurrentRow(1);     // tick 0
    const QImage after = r.Shot();
    const int y = r.Y(61);
    for (const int tick : {200, 300, 384}) EXPECT_NE(At(after, r.X(tick), y), At(before, r.X(tick), y)) << tick;
    for (const int tick : {100, 190, 386, 450}) EXPECT_EQ(At(after, r.X(tick), y), At(before, r.X(tick), y)) << tick;
    EXPECT_EQ(At(after, r.X(0), y), r.Colours().current.rgb());
    EXPECT_EQ(At(after, r.X(0) + 1, y), r.Colours().current.rgb());
    // Rows that no longer stand anywhere: no band.
    r.roll.setRowsInView(-1, -1);
    EXPECT_EQ(At(r.Shot(), r.X(300), y), At(before, r.X(300), y));
    // Zoomed in on the start, the band of the last rows brings the picture
    // to them, and the current row too.
    r.roll.setView(0, 0.25);
    r.roll.setRowsInView(6, 8);
    EXPECT_LE(r.roll.startTick(), 384);
    EXPECT_GT(r.roll.startTick() + r.roll.notesRect().width() * r.roll.ticksPerPixel(), 384);
    r.roll.setCurrentRow(0);
    EXPECT_EQ(r.roll.startTick(), 0);
}

// A picture without notes says so, and one whose notes the filter hides
// all; before any listing it tells what it is for, while it is made that it
// is being made.  The filter hides a channel's notes and the marks.
TEST(PianoRoll, NoNotesAndTheFilter) {
    Roll r;
    EXPECT_EQ(r.roll.message(), QString::fromUtf16(u"トラックを解析すると、その音符がここに描かれます"));
    const Listed empty = ListTrack(test::Smf(1, 96, {kConductor, kNotes}), 0);
    r.roll.setPicture(empty.picture, empty.rows);
    EXPECT_EQ(r.roll.message(), QString::fromUtf16(u"音符はありません"));
    EXPECT_EQ(r.roll.textAt(r.roll.notesRect().center()), r.roll.message());

    const Listed listed = TheTrack();
    r.roll.setPicture(listed.picture, listed.rows);
    EXPECT_TRUE(r.roll.message().isEmpty());
    using F = smf::RowFilter;
    const roll::RollColours c = r.Colours();
    r.roll.setFilter(F(F::kAllClasses, F::kAllChannels & ~F::ChannelBit(2)));
    QImage shot = r.Shot();
    EXPECT_EQ(At(shot, r.X(100), r.Y(64)), c.empty[0][0]);  // E4, channel 2: hidden
    EXPECT_EQ(At(shot, r.X(50), r.Y(60)), c.note[0][7]);    // C4, channel 1
    EXPECT_TRUE(r.roll.textAt(QPoint(r.X(100), r.Y(64))).isEmpty());
    r.roll.setFilter(F(F::kAllClasses, F::ChannelBit(3)));
    EXPECT_EQ(r.roll.message(), QString::fromUtf16(u"フィルタで音符がすべて隠れています"));
    r.roll.setFilter(F(F::kAllClasses & ~F::ClassBit(smf::EventClass::Notes), F::kAllChannels));
    EXPECT_EQ(r.roll.message(), QString::fromUtf16(u"フィルタで音符がすべて隠れています"));
    // The marks along the top: told, and hidden with tempo, meter and key.
    const QPoint marks(r.X(0) + 1, r.roll.notesRect().top() - 3);
    r.roll.setFilter(F());
    EXPECT_TRUE(r.roll.textAt(marks).contains(QString::fromUtf16(u"120.000 BPM")))
        << r.roll.textAt(marks).toStdString();
    EXPECT_TRUE(r.roll.textAt(marks).contains(QStringLiteral("4/4")));
    r.roll.setFilter(F(F::kAllClasses & ~F::ClassBit(smf::EventClass::TempoMeterKey), F::kAllChannels));
    EXPECT_FALSE(r.roll.textAt(marks).contains(QStringLiteral("BPM")));
}

// The pointer on a note is told its key, channel, velocity, start, length
// and row, and for a note never closed that it is; key 60 named C4 or C3.
TEST(PianoRoll, WhatThePointerIsTold) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    EXPECT_EQ(
        r.roll.textAt(QPoint(r.X(10), r.Y(60))),
        QString::fromUtf8("1ch C4(60) ﾍﾞﾛｼﾃｨ127\n開始 1:1:0  0 tick  0:00:00.000\n長さ 96 tick  0:00:00.500\n行 1"));
    EXPECT_EQ(r.roll.textAt(QPoint(r.X(300), r.Y(67))),
              QString::fromUtf8("1ch G4(67) ﾍﾞﾛｼﾃｨ32\n開始 1:3:0  192 tick  0:00:01.000\n長さ 288 tick  0:00:01.500\n"
                                "終わりがありません (トラックの終わりまで)\n行 6"));
    EXPECT_TRUE(r.roll.textAt(QPoint(r.X(300), r.Y(62))).isEmpty());
    const QPoint gutter(r.roll.notesRect().left() - 3, r.Y(60));
    EXPECT_EQ(r.roll.textAt(gutter), QStringLiteral("C4(60)"));
    r.roll.setMiddleCOctave(smf::kMiddleCOctave3);
    EXPECT_EQ(r.roll.textAt(gutter), QStringLiteral("C3(60)"));
    EXPECT_TRUE(r.roll.textAt(QPoint(r.X(10), r.Y(60))).startsWith(QStringLiteral("1ch C3(60)")));
}

// Notes of two tracks in one list, merged in time order: coloured by
// channel (one colour here) or by track, and told with their track.
TEST(PianoRoll, SeveralTracks) {
    roll::PictureBuilder builder;
    // Track 1's C4 at row 0, track 2's E4 at row 1, both channel 1.
    builder.Add({0, 0, {96, true}, 60, 1, 127}, 0);
    builder.Add({1, 48, {96, true}, 64, 1, 127}, 1);
    builder.SetTrackEnd(0, 96);
    builder.SetTrackEnd(1, 192);
    const auto picture = std::make_shared<const roll::Picture>(builder.Finish({}, 2));
    Roll r(192);
    r.roll.setPicture(picture, nullptr);
    const roll::RollColours c = r.Colours();
    EXPECT_EQ(At(r.Shot(), r.X(60), r.Y(60)), c.note[0][7]);
    EXPECT_EQ(At(r.Shot(), r.X(60), r.Y(64)), c.note[0][7]);
    r.roll.setColourBy(PianoRoll::ColourBy::Track);
    EXPECT_EQ(At(r.Shot(), r.X(60), r.Y(60)), c.note[0][7]);
    EXPECT_EQ(At(r.Shot(), r.X(60), r.Y(64)), c.note[1][7]);
    EXPECT_TRUE(r.roll.textAt(QPoint(r.X(60), r.Y(64))).endsWith(QString::fromUtf16(u"行 2  トラック 2")));
    // Without the list's rows a click asks for nothing.
    QSignalSpy asked(&r.roll, &PianoRoll::rowAsked);
    QTest::mouseClick(r.roll.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.X(60), r.Y(60)));
    EXPECT_TRUE(asked.isEmpty());
}

// Zoom by keys about the keyboard's place and by Ctrl+wheel about the
// pointer, down to the whole picture and no further; the scroll bar
// scrolls a zoomed picture; the plain wheel scrolls it too.
TEST(PianoRoll, ZoomAndScroll) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    r.roll.setFocus();
    QTest::keyClick(&r.roll, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(r.roll.ticksPerPixel(), 1.0);  // the whole picture already
    QTest::keyClick(&r.roll, Qt::Key_Plus);
    QTest::keyClick(&r.roll, Qt::Key_Plus);
    EXPECT_NEAR(r.roll.ticksPerPixel(), 0.5, 1e-9);
    QTest::keyClick(&r.roll, Qt::Key_0);
    EXPECT_DOUBLE_EQ(r.roll.ticksPerPixel(), 1.0);
    // Ctrl+wheel: the tick under the pointer stays under it.
    const QPoint at(r.X(240), r.Y(65));
    const double tick = r.roll.tickAtX(at.x());
    QWheelEvent wheel(at, r.roll.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.roll.viewport(), &wheel);
    EXPECT_NEAR(r.roll.ticksPerPixel(), 0.5, 1e-9);
    EXPECT_NEAR(r.roll.tickAtX(at.x()), tick, 0.5);
    QScrollBar* bar = r.roll.horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 480);
    bar->setValue(bar->maximum());
    EXPECT_NEAR(r.roll.startTick(), 240, 0.5);
    QWheelEvent back(at, r.roll.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.roll.viewport(), &back);
    EXPECT_LT(r.roll.startTick(), 240);
    // The closest zoom is 16 pixels a tick.
    for (int i = 0; i < 40; ++i) QTest::keyClick(&r.roll, Qt::Key_Equal);
    EXPECT_NEAR(r.roll.ticksPerPixel(), 1.0 / 16, 1e-9);
}

// Ctrl+C puts the picture on the clipboard; it saves as PNG whole, the
// picture as shown; a save that can't be made says why and leaves nothing.
TEST(PianoRoll, CopyAndSaveAsPng) {
    const Listed listed = TheTrack();
    Roll r;
    r.roll.setPicture(listed.picture, listed.rows);
    r.roll.setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(&r.roll, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), r.roll.viewport()->size());
    test::TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "roll.png").string());
    QString error;
    ASSERT_TRUE(r.roll.savePicture(path, &error)) << error.toStdString();
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), r.Shot().convertToFormat(QImage::Format_RGB32));
    const QString nowhere = QString::fromStdString((dir.path() / "no-such-folder" / "roll.png").string());
    EXPECT_FALSE(r.roll.savePicture(nowhere, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"roll.png"});
    // Through the menu's save: the path asked for, ".png" added.
    r.roll.setSavePathAsker([&](const QString&) { return QString::fromStdString((dir.path() / "asked").string()); });
    QString told;
    r.roll.setMessenger([&](const QString& path, const QString&) { told = path; });
    QTimer::singleShot(0, [&] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("PNG"))) action->trigger();
        menu->close();
    });
    QTest::keyClick(&r.roll, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "asked.png"));
}

class PianoRollJobs : public ::testing::Test {
protected:
    void TearDown() override { hooks::testing::g_threadStartsBeforeFailure = -1; }
};

// Made on a thread of its own while the window goes on, or where no thread
// can be had on the window's: shown once made, and says so.
TEST_F(PianoRollJobs, MadeOffTheWindowsThreadOrOnIt) {
    const Listed listed = TheTrack();
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "a thread of its own" : "no thread");
        hooks::testing::g_threadStartsBeforeFailure = threads ? -1 : 0;
        Roll r;
        QSignalSpy shown(&r.roll, &PianoRoll::pictureShown);
        r.roll.makePicture([&](std::stop_token stop) { return roll::MakePicture(listed.gates, listed.timing, stop); },
                           listed.rows);
        EXPECT_EQ(r.roll.message(), QString::fromUtf16(u"音符の図を作っています…"));
        ASSERT_TRUE(shown.wait(30000)) << "the picture was not shown";
        ASSERT_TRUE(r.roll.picture());
        EXPECT_EQ(r.roll.picture()->Notes(), 4u);
        EXPECT_TRUE(r.roll.message().isEmpty());
    }
    // A picture asked for again before the first is made: the second is
    // shown, once.
    hooks::testing::g_threadStartsBeforeFailure = -1;
    Roll r;
    QSignalSpy shown(&r.roll, &PianoRoll::pictureShown);
    const Listed other = ListTrack(test::Smf(1, 96, {kConductor, kNotes}), 0);
    r.roll.makePicture([&](std::stop_token stop) { return roll::MakePicture(listed.gates, listed.timing, stop); },
                       listed.rows);
    r.roll.makePicture([&](std::stop_token stop) { return roll::MakePicture(other.gates, other.timing, stop); },
                       other.rows);
    ASSERT_TRUE(shown.wait(30000));
    // What the first job told was posted before the second began: by now
    // it has been taken, and left alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(r.roll.picture()->Notes(), 0u);
}

// WCAG's contrast ratio of two colours.
double Contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Under Qt's light palette and a dark one: the names and marks read on
// their strips; every note of every colour and shade stands out from the
// rows of white and black keys behind it, whose bar and beat lines show,
// and shades of one colour differ.
TEST(PianoRoll, LegibleInLightAndDarkPalettes) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette palettes[] = {fusion->standardPalette(), dark};
    for (const QPalette& palette : palettes) {
        const roll::RollColours c = roll::RollColours::Of(palette);
        SCOPED_TRACE(c.dark ? "dark" : "light");
        EXPECT_EQ(c.dark, &palette == &palettes[1]);
        EXPECT_GE(Contrast(c.text, c.gutter), 7.0);
        EXPECT_GE(Contrast(c.text, c.ruler), 7.0);
        for (const auto& row : c.empty) {
            EXPECT_GE(Contrast(QColor::fromRgb(row[1]), QColor::fromRgb(row[0])), 1.15);  // a beat line
            EXPECT_GE(Contrast(QColor::fromRgb(row[2]), QColor::fromRgb(row[0])), 1.3);   // a bar line
        }
        for (int colour = 0; colour < 16; ++colour) {
            for (int shade = 0; shade < 8; ++shade) {
                const QColor note = QColor::fromRgb(c.note[colour][shade]);
                for (const auto& row : c.empty)
                    EXPECT_GE(Contrast(note, QColor::fromRgb(row[0])), 1.5) << colour << "/" << shade;
                if (shade > 0) {
                    EXPECT_GE(Contrast(note, QColor::fromRgb(c.note[colour][shade - 1])), 1.05)
                        << colour << "/" << shade;
                }
            }
        }
    }
}

}  // namespace
