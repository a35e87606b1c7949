// The main window as a window of the desktop: its picture at the template's
// size.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "platform/hooks/Seams.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"

using platform::testing::AnswerFileDialog;
using test::Hex;

namespace {

// Three tracks: a tempo, a named track with notes and a text, an empty one.
std::vector<BYTE> ThreeTracks() {
    return test::Smf(1, 480, {Hex("00 FF 51 03 07 A1 20  00 FF 2F 00"),
                              Hex(R"(00 FF 03 05 50 69 61 6E 6F          # track name "Piano"
                                     00 C0 05                            # program change
                                     83 60 90 3C 64                      # note on
                                     00 FF 01 03 41 42 43                # text "ABC"
                                     83 60 80 3C 40                      # note off
                                     00 FF 2F 00)"),
                              Hex("00 FF 2F 00")});
}

class Window : public ::testing::Test {
protected:
    Window() {
        platform::testing::UseSeams();
        app.m_pMainWnd = &dlg;
    }
    ~Window() override { app.m_pMainWnd = nullptr; }

    QWidget* host() { return dlg.GetSafeWidget(); }
    void activate() {
        host()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
    }
    void open(const std::vector<BYTE>& bytes, const std::string& name = "song.mid") {
        AnswerFileDialog(dir.write(name, bytes));
        dlg.OnBrowse();
    }

    test::TempDir dir;
    CTarvokApp app;
    CTarvokDlg dlg;
};

// --- The picture at the template's size ----------------------------------------

// The window's pictures in tests/pictures/ were grabbed offscreen from the
// window as it was when it had a fixed size, with the IPA P gothic font;
// with another font the pictures can't be the same, and the test says so.
// TARVOK_WRITE_PICTURES=FOLDER writes the pictures grabbed now there.
void ExpectPicture(const QImage& grabbed, const QString& name) {
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    if (const QString out = qEnvironmentVariable("TARVOK_WRITE_PICTURES"); !out.isEmpty()) {
        ASSERT_TRUE(shot.save(QDir(out).filePath(name)));
        return;
    }
    const QString path = QStringLiteral(TARVOK_SOURCE_DIR "/tests/pictures/") + name;
    const QImage before = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(before.isNull()) << path.toStdString();
    ASSERT_EQ(shot.size(), before.size()) << name.toStdString();
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differ += shot.pixel(x, y) != before.pixel(x, y);
    if (differ) shot.save(QDir::temp().filePath(QStringLiteral("now-") + name));
    EXPECT_EQ(differ, 0) << name.toStdString() << ": pixels differ (the picture now is in "
                         << QDir::temp().filePath(QStringLiteral("now-") + name).toStdString() << ")";
}

TEST_F(Window, AtTheTemplatesSizeLooksAsItAlwaysDid) {
    test::WithWindow(dlg, [&] {
        if (QFontInfo(host()->font()).family() != QStringLiteral("IPAPGothic"))
            GTEST_SKIP() << "the pictures were made with IPAPGothic (fonts-ipafont-gothic), here the font is "
                         << QFontInfo(host()->font()).family().toStdString();
        activate();
        // The focus on a button: an edit box's caret blinks.
        qobject_cast<QAbstractButton*>(dlg.ControlWidget(IDC_BROWSE))->setFocus();
        QApplication::processEvents();
        ExpectPicture(host()->grab().toImage(), QStringLiteral("main-window-empty.png"));

        open(ThreeTracks());
        dlg.m_listTrack.SetCurSel(1);
        dlg.OnAnalyze();
        // The path box shows a path that is the same on every run.
        dlg.m_editPath.SetPathText("/home/user/MIDI/song.mid");
        qobject_cast<QAbstractButton*>(dlg.ControlWidget(IDC_ANALYZE))->setFocus();
        QApplication::processEvents();
        ExpectPicture(host()->grab().toImage(), QStringLiteral("main-window-listed.png"));
    });
}

}  // namespace
