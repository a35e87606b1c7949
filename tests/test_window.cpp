// The main window as a window of the desktop: a main window and not a modal
// dialog, its picture at the template's size, how it grows, and where its
// file dialogs start; the track numbers' tooltips.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTextDocument>
#include <QToolTip>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "app/tools/RowStatus.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "hooks/Seams.h"
#include "platform/win/DialogBuilder.h"
#include "platform/win/DialogHost.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"

using hooks::testing::AnswerFileDialog;
using test::Hex;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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
        hooks::testing::UseSeams();
        app.m_pMainWnd = &dlg;
    }
    ~Window() override { app.m_pMainWnd = nullptr; }

    QWidget* host() { return dlg.GetSafeWidget(); }
    void activate() {
        ASSERT_TRUE(test::Activate(host()));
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
// Pixels in left out are not compared: there the picture before must have
// been the window's plain background (what is drawn there now covers
// nothing that was).
void ExpectPicture(const QImage& grabbed, const QString& name, const QRect& leftOut = {}) {
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    if (const QString out = qEnvironmentVariable("TARVOK_WRITE_PICTURES"); !out.isEmpty()) {
        ASSERT_TRUE(shot.save(QDir(out).filePath(name)));
        return;
    }
    const QString path = QStringLiteral(TARVOK_SOURCE_DIR "/tests/pictures/") + name;
    const QImage before = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(before.isNull()) << path.toStdString();
    ASSERT_EQ(shot.size(), before.size()) << name.toStdString();
    int differ = 0, covered = 0;
    const QRgb background = leftOut.isEmpty() ? 0 : before.pixel(leftOut.topLeft());
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (leftOut.contains(x, y))
                covered += before.pixel(x, y) != background;
            else
                differ += shot.pixel(x, y) != before.pixel(x, y);
        }
    EXPECT_EQ(covered, 0) << name.toStdString() << ": the part left out covers what was drawn before";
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
        test::TrackList(dlg).SetCurSel(1);
        dlg.OnAnalyze();
        // The path box shows a path that is the same on every run.
        test::Edit(dlg, IDC_PATH).SetPathText("/home/user/MIDI/song.mid");
        qobject_cast<QAbstractButton*>(dlg.ControlWidget(IDC_ANALYZE))->setFocus();
        QApplication::processEvents();
        // The row count under the list ("x / N") is what the listed window
        // shows more than before, in the margin under the list.
        QWidget* status = host()->findChild<RowStatus*>();
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->geometry().intersects(dlg.ControlWidget(IDC_EVENTS)->geometry()));
        ExpectPicture(host()->grab().toImage(), QStringLiteral("main-window-listed.png"), status->geometry());

        // Grown, maximized and back: every control where it was.
        host()->resize(host()->size() + QSize(300, 200));
        host()->showMaximized();
        host()->showNormal();
        host()->resize(host()->minimumSize());
        QApplication::processEvents();
        ExpectPicture(host()->grab().toImage(), QStringLiteral("main-window-listed.png"), status->geometry());
    });
}

// --- A main window, not a modal dialog --------------------------------------------

TEST(WindowShape, FollowsTheTemplatesStylesAndTheParent) {
    const DWORD mainStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const DWORD boxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const Qt::WindowFlags title = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint;
    const Qt::WindowFlags minMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    struct Case {
        const char* what;
        DWORD style, exStyle;
        bool parent;
        WindowShape shape;
    } const cases[] = {
        {"main window", mainStyle, WS_EX_APPWINDOW, false, {Qt::Window | title | minMax, Qt::NonModal}},
        {"a box", boxStyle, 0, false, {Qt::Dialog | title, Qt::ApplicationModal}},
        {"a box with a parent", boxStyle, 0, true, {Qt::Dialog | title, Qt::ApplicationModal}},
        // A window of its own on the task bar only without a parent.
        {"app window with a parent", mainStyle, WS_EX_APPWINDOW, true, {Qt::Dialog | title | minMax, Qt::ApplicationModal}},
        {"min/max boxes on a dialog", mainStyle, 0, false, {Qt::Dialog | title | minMax, Qt::ApplicationModal}},
        {"no caption, no system menu", WS_POPUP, WS_EX_APPWINDOW, false, {Qt::Window | Qt::CustomizeWindowHint, Qt::NonModal}},
    };
    for (const Case& c : cases) {
        const WindowShape shape = WindowShapeOf(c.style, c.exStyle, c.parent);
        EXPECT_EQ(shape.flags, c.shape.flags) << c.what;
        EXPECT_EQ(shape.modality, c.shape.modality) << c.what;
    }
}

TEST_F(Window, IsAMainWindowAndTheAboutBoxAModalDialogAboveIt) {
    test::WithWindow(dlg, [&] {
        EXPECT_EQ(host()->windowType(), Qt::Window);
        EXPECT_EQ(host()->windowModality(), Qt::NonModal);
        EXPECT_EQ(host()->parentWidget(), nullptr);
        EXPECT_TRUE(host()->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(host()->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        QWidget* about = nullptr;
        test::ModalAnswers answers([&](QWidget* box) {
            about = box;
            return box->close();
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(dlg.ContinueModal());
    });
    // Seen from inside its loop: a dialog of the main window, modal.
    CAboutDlg about;
    test::WithWindow(dlg, [&] {
        test::WithWindow(about, [&] {
            QWidget* box = about.GetSafeWidget();
            EXPECT_EQ(box->windowType(), Qt::Dialog);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box->parentWidget(), host());
            EXPECT_EQ(box->minimumSize(), box->maximumSize());
        });
    });
}

// --- Growing -----------------------------------------------------------------

TEST_F(Window, GrowsWithTheEventListThePathBoxAndBrowseAndNeverShrinksBelowTheTemplate) {
    test::WithWindow(dlg, [&] {
        open(ThreeTracks());
        test::TrackList(dlg).SetCurSel(1);
        dlg.OnAnalyze();
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        ASSERT_NE(view, nullptr);
        view->horizontalHeader()->resizeSection(2, 240);  // the user widened a column
        const QSize least = host()->size();
        EXPECT_EQ(host()->minimumSize(), least);
        std::map<QWidget*, QRect> before;
        for (QWidget* w : host()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) before[w] = w->geometry();
        std::vector<int> widths;
        for (int c = 0; c < 4; ++c) widths.push_back(view->horizontalHeader()->sectionSize(c));
        const int rowsBefore = view->viewport()->height() / view->rowHeight();

        struct Case {
            const char* what;
            std::function<void()> act;
        } const cases[] = {
            {"made larger", [&] { host()->resize(least + QSize(240, 160)); }},
            {"made larger in width only", [&] { host()->resize(least + QSize(100, 0)); }},
            {"asked to be smaller", [&] { host()->resize(least - QSize(50, 40)); }},
            {"maximized", [&] { host()->showMaximized(); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.act();
            QApplication::processEvents();
            const QSize extra = host()->size() - least;
            ASSERT_GE(extra.width(), 0);
            ASSERT_GE(extra.height(), 0);
            for (const auto& [w, was] : before) {
                QRect now = was;
                if (w == dlg.ControlWidget(IDC_EVENTS)) now.setSize(was.size() + extra);
                if (w == dlg.ControlWidget(IDC_PATH)) now.setWidth(was.width() + extra.width());
                if (w == dlg.ControlWidget(IDC_BROWSE)) now.translate(extra.width(), 0);
                // The row count stays right under the list, as wide as it.
                if (qobject_cast<RowStatus*>(w)) now = QRect(was.topLeft() + QPoint(0, extra.height()),
                                                              was.size() + QSize(extra.width(), 0));
                // The filter's button at its left end goes down with it.
                if (qobject_cast<QToolButton*>(w)) now = was.translated(0, extra.height());
                EXPECT_EQ(w->geometry(), now) << w->metaObject()->className() << " " << w->objectName().toStdString();
            }
            // The columns keep their widths, but the last, which takes the
            // spare width of the list.
            for (int col = 0; col < 3; ++col) EXPECT_EQ(view->horizontalHeader()->sectionSize(col), widths[col]) << col;
            EXPECT_EQ(view->horizontalHeader()->sectionSize(3),
                      std::max(widths[3], view->viewport()->width() - widths[0] - widths[1] - widths[2]));
            EXPECT_EQ(view->horizontalHeader()->length(), std::max(view->viewport()->width(), widths[0] + widths[1] + widths[2] + widths[3]));
            // The extra height is rows of the list.
            EXPECT_GE(view->viewport()->height() / view->rowHeight(), rowsBefore + extra.height() / view->rowHeight());
            host()->showNormal();
            host()->resize(least);
        }
        // Maximized, the window fills the screen's room for it.
        host()->showMaximized();
        QApplication::processEvents();
        EXPECT_EQ(host()->frameGeometry().size(), host()->screen()->availableGeometry().size());
        host()->showNormal();
    });
}

// A larger window is used: the last column takes the spare width, and
// gives it back; a column shown past the right edge scrolls into view; Meas
// and the number columns are as wide as their widest cell once a listing
// ends (four-digit measures, nine-digit deltas, ticks past a billion).
TEST_F(Window, ALargerWindowIsUsed) {
    // A note at measure 3577 (ticks of 480 a quarter, four a measure), and
    // one 268,435,455 ticks (the longest delta there is) after it, in
    // measure 143,387.
    const std::vector<BYTE> track = Hex(R"(00 90 3C 64
                                           83 A3 90 00 80 3C 40    # 6,866,944 ticks on: 3577,96
                                           FF FF FF 7F 90 3C 64    # 268,435,455 ticks on
                                           00 FF 2F 00)");
    test::WithWindow(dlg, [&] {
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        QHeaderView* header = view->horizontalHeader();
        std::vector<int> template_;
        for (int c = 0; c < 4; ++c) template_.push_back(header->sectionSize(c));
        open(test::Smf(0, 480, {track}));
        dlg.OnAnalyze();
        auto* model = qobject_cast<ListModel*>(view->model());
        ASSERT_EQ(model->rowCount(), 4);
        const QFontMetrics metrics = view->fontMetrics();
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const auto fits = [&](int column) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (metrics.horizontalAdvance(model->shownText(r, column)) + 2 * margin > header->sectionSize(column))
                    return false;
            return true;
        };
        EXPECT_EQ(model->shownText(1, 0), "3577,96") << "four-digit measures, and more below";
        EXPECT_TRUE(fits(0)) << "Meas " << header->sectionSize(0);
        EXPECT_TRUE(fits(1)) << "dTime " << header->sectionSize(1);
        EXPECT_GT(header->sectionSize(0), template_[0]);

        // Maximized, the last column takes the width; back, it gives it back.
        host()->showMaximized();
        QApplication::processEvents();
        const int wide = view->viewport()->width();
        EXPECT_GT(wide, template_[0] + template_[1] + template_[2] + template_[3]);
        EXPECT_EQ(header->sectionViewportPosition(3) + header->sectionSize(3), wide);
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        host()->showNormal();
        host()->resize(host()->minimumSize());
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(3), template_[3]);

        // At the template's size a column shown comes into view, its ticks
        // (past 2^28) whole.
        dlg.GetListTools()->Columns()->setShown(ExtraColumns::Ticks, true);
        const int column = dlg.GetListTools()->Columns()->columnOf(ExtraColumns::Ticks);
        EXPECT_GT(view->horizontalScrollBar()->value(), 0);
        EXPECT_GE(header->sectionViewportPosition(column), 0);
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), view->viewport()->width());
        EXPECT_TRUE(fits(column));
        dlg.GetListTools()->Columns()->setShown(ExtraColumns::Ticks, false);
    });
}

// The window can be resized while a long listing lets window messages
// through: the list grows under the rows coming in, and holds them all.
TEST_F(Window, GrowsWhileATrackIsListed) {
    std::vector<BYTE> track;
    for (int i = 0; i < 300000; ++i) track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    const listing::ListingShape shape = listing::TheListingShape();
    // Messages come through after every page, however fast the rows come: on
    // a busy machine the threads had made every row by the time the window's
    // thread took the first page, and with a frame of 1 ms none came through.
    listing::TheListingShape().frame = std::chrono::milliseconds(0);
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {track}));
        QWidget* list = dlg.ControlWidget(IDC_EVENTS);
        const QRect before = list->geometry();
        const QSize least = host()->size();
        bool resized = false;
        // Queued on the window: a call that has not come goes with it, and
        // can't reach a later test's window.
        QMetaObject::invokeMethod(
            host(),
            [&] {
                resized = dlg.GetSession().listing().running;
                host()->resize(least + QSize(120, 90));
            },
            Qt::QueuedConnection);
        dlg.OnAnalyze();
        EXPECT_TRUE(resized);
        EXPECT_EQ(test::EventList(dlg).GetItemCount(), 300001);
        EXPECT_EQ(list->geometry(), before.adjusted(0, 0, 120, 90));
    });
    listing::TheListingShape() = shape;
}

// Maximize and restore in the window's own menu: each greyed when it can't be
// done.
TEST_F(Window, TheSystemMenuMaximizesAndRestores) {
    test::WithWindow(dlg, [&] {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        const auto greyed = [&](UINT id) {
            for (const CMenu::Item& item : menu->Items())
                if (item.id == id) return (item.flags & MF_GRAYED) != 0;
            ADD_FAILURE() << "no item " << std::hex << id;
            return false;
        };
        const auto shownMenu = [&] {
            // The menu's state is set as it opens.
            test::ModalAnswers answers([](QWidget* menu) { return menu->close(); });
            dlg.ShowSystemMenu(host()->mapToGlobal(QPoint(0, 0)));
            EXPECT_EQ(answers.answered(), 1);
        };
        shownMenu();
        EXPECT_TRUE(greyed(SC_RESTORE));
        EXPECT_FALSE(greyed(SC_MAXIMIZE));
        dlg.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        EXPECT_TRUE(host()->isMaximized());
        shownMenu();
        EXPECT_FALSE(greyed(SC_RESTORE));
        EXPECT_TRUE(greyed(SC_MAXIMIZE));
        dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        QApplication::processEvents();
        EXPECT_FALSE(host()->isMaximized());
        EXPECT_EQ(host()->size(), host()->minimumSize());
    });
}

}  // namespace

// --- Where the file dialogs start ------------------------------------------------

TEST_F(Window, FileDialogsStartInTheFolderOfTheFileLastOpened) {
    test::WithWindow(dlg, [&] {
        auto& requests = hooks::testing::TheSeams().fileRequests;
        const auto folders = [&] {
            // The open dialog, cancelled, and the save dialog, cancelled.
            requests.clear();
            dlg.OnBrowse();
            dlg.OnSaveResult();
            EXPECT_EQ(requests.size(), 2u);
            return requests.size() == 2 ? std::pair(requests[0].folder, requests[1].folder) : std::pair<std::string, std::string>();
        };
        // Before any file: where Qt's dialog starts by itself.
        EXPECT_EQ(folders(), std::pair(std::string(), std::string()));

        std::filesystem::create_directories(dir.path() / "a" / "b");
        std::filesystem::create_directories(dir.path() / "曲");
        const std::string first = dir.write("a/b/first.mid", ThreeTracks());
        const std::string second = dir.write("曲/second.mid", ThreeTracks());
        const std::string broken = dir.write("a/broken.mid", Hex("4D 54 68 64"));
        const std::string inB = (dir.path() / "a" / "b").string();
        const std::string inSong = (dir.path() / "曲").string();

        AnswerFileDialog(first);
        dlg.OnBrowse();
        EXPECT_EQ(folders(), std::pair(inB, inB));
        // A file that does not open leaves them where they were.
        AnswerFileDialog(broken);
        dlg.OnBrowse();
        EXPECT_EQ(folders(), std::pair(inB, inB));
        // A file from the command line (or a drop) moves them too.
        dlg.SetStartFile(CString(std::string_view(second)));
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDM_OPENSTARTFILE, 0));
        EXPECT_EQ(folders(), std::pair(inSong, inSong));
    });
}

// Qt's dialog starts in the folder it is given, if it is there; the save
// dialog suggests no name.
TEST(FileDialogFolder, QtsDialogStartsThereIfItIsThere) {
    test::TempDir dir;
    const QString here = QDir::currentPath();
    struct Case {
        const char* what;
        std::string folder;
        bool startsThere;  // else where Qt's dialog starts by itself
    } const cases[] = {
        {"a folder", dir.path().string(), true},
        {"no folder given", "", false},
        {"a folder that is not there", (dir.path() / "gone").string(), false},
    };
    for (const Case& c : cases) {
        for (const BOOL open : {TRUE, FALSE}) {
            CFileDialog dlg(open, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All (*.*)|*.*||");
            dlg.m_ofn.lpstrInitialDir = c.folder.empty() ? nullptr : c.folder.c_str();
            // Qt's dialog starts by itself where the last one was.
            const QString byItself = QFileDialog().directory().absolutePath();
            QFileDialog qt;
            dlg.Configure(qt);
            EXPECT_EQ(qt.directory().absolutePath(), c.startsThere ? QString::fromStdString(c.folder) : byItself)
                << c.what << (open ? ", open" : ", save");
            EXPECT_TRUE(qt.selectedFiles().isEmpty() || QFileInfo(qt.selectedFiles().front()).isDir())
                << c.what << ": " << qt.selectedFiles().front().toStdString();
        }
    }
    EXPECT_EQ(QDir::currentPath(), here);
}

// --- Tracks that say what they are -------------------------------------------------

TEST_F(Window, EachTrackNumberHasATooltipWithItsNamesLengthAndType) {
    // Track 1: a name in Shift-JIS (ピアノ) and an instrument; track 2:
    // nothing to say; track 3: a chunk of another type, named with markup;
    // track 4: cut by the end of the file; track 5: past its end.
    const std::vector<BYTE> named = Hex(R"(00 FF 03 06 83 73 83 41 83 6D     # name ピアノ
                                           00 FF 04 05 47 72 61 6E 64        # instrument "Grand"
                                           00 FF 2F 00)");
    std::vector<BYTE> file = test::Smf(1, 480, {named, Hex("00 90 3C 64  00 FF 2F 00")});
    for (const BYTE b : test::Chunk("XFIH", Hex("00 FF 03 08 3C 62 3E 42 61 73 73 3C  00 FF 2F 00"))) file.push_back(b);
    for (const BYTE b : Hex("4D 54 72 6B 00 00 00 40  00 FF 03 02 41 42")) file.push_back(b);  // 64 bytes declared, 6 there
    file[11] = 5;
    const std::string name = "many.mid";
    const std::vector<std::string> tips = {
        "トラック 1\n名前: ピアノ\n楽器名: Grand\n長さ: " + std::to_string(named.size()) + " バイト",
        "トラック 2\n長さ: 8 バイト",
        "トラック 3\n名前: <b>Bass<\n長さ: 16 バイト\nチャンクの種類: XFIH",
        "トラック 4\n名前: AB\n長さ: 6 バイト (ヘッダでは 64 バイト)",
        "トラック 5\nファイルはこのトラックより前で終わっています",
    };
    test::WithWindow(dlg, [&] {
        open(file, name);
        ASSERT_EQ(test::TrackList(dlg).GetCount(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(test::TrackList(dlg).GetText(i), CString(std::to_string(i + 1).c_str()));  // the items stay numbers
            EXPECT_EQ(dlg.TrackTip(i), tips[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(dlg.TrackTip(5), "");
        EXPECT_EQ(dlg.TrackTip(-1), "");

        // Shown as plain text when the pointer rests on a number.
        auto* list = qobject_cast<QListWidget*>(dlg.ControlWidget(IDC_TRACKLIST));
        ASSERT_NE(list, nullptr);
        activate();
        for (const int i : {0, 2}) {
            const QRect item = list->visualItemRect(list->item(i));
            QHelpEvent help(QEvent::ToolTip, item.center(), list->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(list->viewport(), &help);
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            EXPECT_EQ(shown.toPlainText(), QString::fromStdString(tips[static_cast<size_t>(i)])) << i;
            QToolTip::hideText();
        }
    });
}

// Long and odd names stay on one line and are cut.
TEST_F(Window, ATrackNameInATooltipIsOneLineOfAtMostAHundredCharacters) {
    std::vector<BYTE> track = Hex("00 FF 03 81 00");  // a name of 128 bytes
    for (int i = 0; i < 128; ++i) track.push_back(i == 3 ? 0x0A : static_cast<BYTE>('a' + i % 26));
    for (const BYTE b : Hex("00 FF 04 02 41 81  00 FF 2F 00")) track.push_back(b);  // "A" and a lone lead byte
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {track}));
        const std::string tip = dlg.TrackTip(0);
        std::string name = "abc ";
        for (int i = 4; i < 100; ++i) name += static_cast<char>('a' + i % 26);
        EXPECT_EQ(tip.substr(0, tip.find("\n長さ")), "トラック 1\n名前: " + name + "…\n楽器名: A‹81›");
    });
}

// A long name wraps between its words, never inside its label (Japanese
// may break between any two characters, "名" / "前: ..." among them).
TEST_F(Window, ATrackTooltipWrapsItsNameNeverItsLabel) {
    const char* const kName = "ピアノとストリングスのための小品、第二楽章の主題と変奏、そして終曲。"
                              "ピアノとストリングスのための小品、第二楽章の主題と変奏、そして終曲。";  // 68 characters
    const std::string name = test::Sjis(kName);
    std::vector<BYTE> track = Hex("00 FF 03");
    track.push_back(static_cast<BYTE>(0x80 | name.size() >> 7));  // its length, in two bytes
    track.push_back(static_cast<BYTE>(name.size() & 0x7F));
    track.insert(track.end(), name.begin(), name.end());
    for (const BYTE b : Hex("00 FF 2F 00")) track.push_back(b);
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {track}));
        auto* list = qobject_cast<QListWidget*>(dlg.ControlWidget(IDC_TRACKLIST));
        ASSERT_NE(list, nullptr);
        activate();
        const QRect item = list->visualItemRect(list->item(0));
        QHelpEvent help(QEvent::ToolTip, item.center(), list->viewport()->mapToGlobal(item.center()));
        QApplication::sendEvent(list->viewport(), &help);
        ASSERT_TRUE(QToolTip::isVisible());
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QToolTip::hideText();
        const QStringList lines = shown.toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(lines[0], QString::fromUtf8("トラック 1"));
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("名前: ピアノ"))) << lines[1].toStdString();
        ASSERT_GE(lines.size(), 4) << "the name takes two lines";
        EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QString()).remove(QString::fromUtf8("名前: ")),
                  QString::fromUtf8(kName));
        EXPECT_TRUE(lines.back().startsWith(QString::fromUtf8("長さ: ")));
        // Shown as the lines are: no line is wider than the tooltip.
        for (const QString& line : lines) EXPECT_LE(line.size(), 64);
    });
}

// The names in a tooltip are read as the event list reads the file's texts.
TEST_F(Window, ATrackTooltipReadsItsNamesAsTheListReadsTexts) {
    const std::vector<BYTE> track = Hex(R"(00 FF 03 06 53 65 F1 6F 72 61   # name "Señora" in Latin-1
                                           00 FF 2F 00)");
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {track}));
        const auto name = [&] { return dlg.TrackTip(0).substr(0, dlg.TrackTip(0).find("\n長さ")); };
        EXPECT_EQ(name(), "トラック 1\n名前: Se‹F1›ora");
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        ASSERT_NE(view, nullptr);
        auto* list = qobject_cast<ListModel*>(view->model());
        ASSERT_NE(list, nullptr);
        list->setTextReading(encoding::Reading::Latin1);
        EXPECT_EQ(name(), "トラック 1\n名前: Señora");
        list->setTextReading(encoding::Reading::Cp932);
    });
}
