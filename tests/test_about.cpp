// The About box, the system menu, the icon, the minimized window's painting
// and help.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "app/AboutDlg.h"
#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "platform/text/Cp932.h"
#include "platform/win/HelpViewer.h"
#include "platform/win/Icons.h"
#include "smf/EventTables.h"
#include "tests/TestSupport.h"

// Readable failure messages for Qt texts.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The path is joined at compile time from the build folder. The fixture gives it to the
// application as its help file, and the HelpFile test opens the same file directly.
const char* const kHelpFile = TARVOK_BINARY_DIR "/app/tarvok.html";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Answers the modal windows and popup menus that open while an action runs,
// each from inside its own loop: a dialog is closed with its OK button, a
// menu is inspected and then gets the keys in `menuKeys` (Esc if none).
class Answerer {
public:
    // Called with the open menu before any key is sent, because the keys may close it. It may be
    // left empty, and then the menu is just counted.
    std::function<void(QMenu*)> onMenu;
    // Typed as plain characters, so a letter picks the item with that mnemonic: "a" for About, "c"
    // for Close.
    QString menuKeys;
    // Captions are added in the order the dialogs open and are not cleared between runs, so tests
    // with several cases make a new Answerer for each.
    std::vector<QString> dialogs;  // captions of the dialogs seen
    int menus = 0;

    // Installs the handler first and then runs the action, since a modal window or a popup menu
    // blocks inside the action until it has been answered. By the time run() returns, the lists
    // and counts can be compared.
    void run(const std::function<void()>& action) {
        test::ModalAnswers answers([this](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                ++menus;
                if (onMenu) onMenu(menu);
                // A menu left open would keep its loop running and the action would not return, so
                // a menu without keys is closed with Esc.
                if (menuKeys.isEmpty()) {
                    QTest::keyClick(menu, Qt::Key_Escape);
                } else {
                    QTest::keyClicks(menu, menuKeys);
                }
                return true;
            }
            // The caption is noted before the click, as the click ends the dialog.
            dialogs.push_back(window->windowTitle());
            for (auto* button : window->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("OK")) button->click();
            }
            return true;
        });
        action();
    }
};

// Gives each test its own application object and main dialog, joined by hand. The dialog has no
// window until a test opens it with WithWindow or RunModal.
class AboutTest : public ::testing::Test {
protected:
    AboutTest() {
        app.m_strHelpFilePath = kHelpFile;
        app.m_pMainWnd = &dlg;
    }
    // This body runs before the members are destroyed. The viewer is reached through a static call
    // and not owned by the fixture, so it is quit here rather than carried into the next test. The
    // main window pointer is cleared because dlg is destroyed before app, which would otherwise
    // still point to it.
    ~AboutTest() override {
        HelpViewer::Quit();
        app.m_pMainWnd = nullptr;
    }

    QWidget* host() { return dlg.GetSafeWidget(); }
    // Keys go to the active window, as they would on a screen.
    void activate() {
        // The ASSERT needs a function that returns void, and it leaves just this helper: the
        // failure is recorded, and the calling test goes on.
        ASSERT_TRUE(test::Activate(host()));
    }

    // Declared before dlg, so the application is constructed first and destroyed last.
    CTarvokApp app;
    CTarvokDlg dlg;
};

// --- System menu -----------------------------------------------------------

TEST_F(AboutTest, SystemMenuEndsWithTheAboutItemOnceEveryTimeTheWindowOpens) {
    // The second round opens the same dialog object again. Its menu has to be built anew, or the
    // About item would be appended a second time.
    for (int run = 0; run < 2; ++run) {
        test::WithWindow(dlg, [&] {
            CMenu* menu = dlg.GetSystemMenu(FALSE);
            ASSERT_NE(menu, nullptr);
            const int n = menu->GetMenuItemCount();
            // Four standard commands, a separator and the About item make six. The check also
            // keeps the index n - 2 below within the list.
            ASSERT_GE(n, 6);
            // The layer's own commands come first.
            EXPECT_EQ(menu->GetMenuItemID(0), SC_RESTORE);
            EXPECT_EQ(menu->GetMenuItemID(1), SC_MINIMIZE);
            EXPECT_EQ(menu->GetMenuItemID(2), SC_MAXIMIZE);
            EXPECT_EQ(menu->GetMenuItemID(3), SC_CLOSE);
            EXPECT_TRUE(menu->Items()[static_cast<size_t>(n - 2)].flags & MF_SEPARATOR);
            // The id is written as a number here and by name below, so a change of the constant's
            // value is noticed.
            EXPECT_EQ(menu->GetMenuItemID(n - 1), 0x0010u);
            CString text;
            menu->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND);
            // The menu text is compared as CP932 bytes, the form in which the CString holds it.
            EXPECT_EQ(text.Bytes(), test::Sjis("ﾊﾞｰｼﾞｮﾝ情報(Tarvok) (&A)..."));
            int aboutItems = 0;
            for (const CMenu::Item& item : menu->Items()) aboutItems += item.id == IDM_ABOUTBOX;
            EXPECT_EQ(aboutItems, 1) << "run " << run;
        });
    }
}

TEST_F(AboutTest, WithoutString101NothingIsAppended) {
    // A copy of the real table with its strings emptied. It is installed by address, so it has to
    // stay alive until the real table is put back at the end.
    ResourceTable noStrings = TarvokResources();
    noStrings.strings = {};
    AfxSetResourceTable(&noStrings);
    test::WithWindow(dlg, [&] {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        // Neither the separator nor the item may be added: just the four standard commands are
        // left.
        ASSERT_EQ(menu->GetMenuItemCount(), 4);
        EXPECT_EQ(menu->GetMenuItemID(3), SC_CLOSE);
    });
    // This runs even when an ASSERT above fails, because that leaves the lambda and not the test.
    // Later tests therefore get the real strings again.
    AfxSetResourceTable(&TarvokResources());
}

TEST_F(AboutTest, SysCommandRunsTheAboutBoxForItsIdAndLeavesTheRestToTheDefault) {
    // The low four bits of a system command are the system's own: 0x0013
    // and 0x001F are still the About command.
    struct Case {
        UINT id;
        bool about;
    } const cases[] = {{0x0010, true},  {0x0013, true},  {0x001F, true},
                       {0x0020, false}, {0x0000, false}, {0xF010, false}};
    // With the low four bits cleared, 0x0013 and 0x001F both become 0x0010, while 0x0020 stays as
    // it is. 0xF010 has the same low byte as the About id and would be taken for it if the high
    // bits were ignored.
    for (const Case& c : cases) {
        test::WithWindow(dlg, [&] {
            Answerer answerer;
            answerer.run([&] { dlg.SendMessage(WM_SYSCOMMAND, c.id); });
            const std::vector<QString> expected =
                c.about ? std::vector<QString>{U("ﾊﾞｰｼﾞｮﾝ情報 Tarvok")} : std::vector<QString>{};
            EXPECT_EQ(answerer.dialogs, expected) << std::hex << c.id;
            // Neither closing the About box nor a command left to the default may end the main
            // window's own modal loop.
            EXPECT_TRUE(dlg.ContinueModal()) << std::hex << c.id;
        });
    }
}

TEST_F(AboutTest, DefaultHandlingCarriesOutCloseAndMinimize) {
    test::WithWindow(dlg, [&] {
        dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        EXPECT_TRUE(dlg.IsIconic());
        EXPECT_TRUE(dlg.ContinueModal());
        dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        EXPECT_FALSE(dlg.IsIconic());
    });
    // Close ends the modal loop, so it gets a run of its own, whose result must be the one that
    // Esc gives.
    EXPECT_EQ(test::RunModal(dlg, [&] { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }), IDCANCEL);
}

TEST_F(AboutTest, AltSpaceOpensTheSystemMenuAndItsAboutItemRunsTheAboutBox) {
    test::WithWindow(dlg, [&] {
        Answerer answerer;
        QStringList texts;
        // The texts are copied while the menu is open, as the QMenu need not outlive the key that
        // chooses from it.
        answerer.onMenu = [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) texts << a->text();
        };
        answerer.menuKeys = QStringLiteral("a");  // the item's mnemonic
        activate();
        answerer.run([&] { QTest::keyClick(host(), Qt::Key_Space, Qt::AltModifier); });
        EXPECT_EQ(answerer.menus, 1);
        // The separator was skipped, which leaves five texts. The part after the tab is the
        // shortcut, which Qt keeps in the same string.
        EXPECT_EQ(texts, QStringList({U("元のサイズに戻す(&R)"), U("最小化(&N)"), U("最大化(&X)"), U("閉じる(&C)\tAlt+F4"),
                                      U("ﾊﾞｰｼﾞｮﾝ情報(Tarvok) (&A)...")}));
        EXPECT_EQ(answerer.dialogs, std::vector<QString>{U("ﾊﾞｰｼﾞｮﾝ情報 Tarvok")});
    });
}

TEST_F(AboutTest, AltSpaceOnAFocusedButtonOpensTheMenuInsteadOfPressingIt) {
    test::WithWindow(dlg, [&] {
        activate();
        auto* browse = qobject_cast<QAbstractButton*>(dlg.ControlWidget(IDC_BROWSE));
        browse->setFocus();
        // Space alone would press the focused button, so the signal is counted to show that the
        // key never reached it as a press.
        int pressed = 0;
        QObject::connect(browse, &QAbstractButton::pressed, [&] { ++pressed; });
        Answerer answerer;
        answerer.run([&] { QTest::keyClick(browse, Qt::Key_Space, Qt::AltModifier); });
        EXPECT_EQ(answerer.menus, 1);
        EXPECT_EQ(pressed, 0);
    });
}

TEST_F(AboutTest, RightClickOpensTheSystemMenuOnlyOnTheFreeBackground) {
    test::WithWindow(dlg, [&] {
        // The position taken from the group's geometry is in the coordinates of the group's
        // parent, which is why that case sends its event to the window and not to the group box.
        auto* group = host()->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        QLabel* label = nullptr;
        for (auto* l : host()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("MIDI File")) label = l;
        ASSERT_NE(label, nullptr);
        struct Case {
            const char* where;
            QWidget* target;
            QPoint pos;
            int menus;
        } const cases[] = {
            {"window corner", host(), QPoint(3, 3), 1},
            // Inside the group box's frame, below and right of its controls.
            {"inside a group box", host(), group->geometry().bottomRight() - QPoint(4, 4), 1},
            {"on a static text", label, QPoint(2, 2), 0},
        };
        for (const Case& c : cases) {
            Answerer answerer;
            answerer.run([&] {
                // Qt passes a context menu event that a widget ignores on to its parent. A click
                // on the label must still open nothing, although the window behind it would open
                // the menu.
                QContextMenuEvent event(QContextMenuEvent::Mouse, c.pos, c.target->mapToGlobal(c.pos));
                QApplication::sendEvent(c.target, &event);
            });
            EXPECT_EQ(answerer.menus, c.menus) << c.where;
        }
    });
}

TEST_F(AboutTest, ChoosingCloseInTheSystemMenuEndsTheWindow) {
    Answerer answerer;
    answerer.menuKeys = QStringLiteral("c");
    // If the menu did not close the window, EndDialog(-2) ends the loop, so the test fails on a
    // result other than IDCANCEL instead of hanging.
    const INT_PTR result = test::RunModal(dlg, [&] {
        activate();
        answerer.run([&] { QTest::keyClick(host(), Qt::Key_Space, Qt::AltModifier); });
        // Whatever happened, the window must not stay up.
        if (dlg.ContinueModal()) dlg.EndDialog(-2);
    });
    EXPECT_EQ(answerer.menus, 1);
    EXPECT_EQ(result, IDCANCEL);
}

// --- About box ---------------------------------------------------------------

TEST_F(AboutTest, AboutBoxShowsItsTemplate) {
    CAboutDlg about;
    test::WithWindow(about, [&] {
        QWidget* w = about.GetSafeWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), U("ﾊﾞｰｼﾞｮﾝ情報 Tarvok"));
        QStringList texts;
        const QLabel* icon = nullptr;
        // The template's labels are told apart by their content: the one with a pixmap is the
        // icon, and the others are texts, kept in child order.
        for (auto* l : w->findChildren<QLabel*>()) {
            if (!l->pixmap().isNull())
                icon = l;
            else
                texts << l->text();
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("Tarvok Version 1.00"));
        EXPECT_FALSE(texts[1].isEmpty());
        auto* ok = qobject_cast<QPushButton*>(about.ControlWidget(IDOK));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->isDefault());
        // OK has the focus from the start, so Enter and Space work without a click.
        EXPECT_EQ(w->focusWidget(), ok);
        // A modal box has nothing to minimize to: its system menu only closes.
        CMenu* menu = about.GetSystemMenu(FALSE);
        ASSERT_EQ(menu->GetMenuItemCount(), 1);
        EXPECT_EQ(menu->GetMenuItemID(0), SC_CLOSE);
    });
}

TEST_F(AboutTest, AboutBoxEndsWithOkEnterAndEsc) {
    struct Case {
        const char* how;
        std::function<void(CAboutDlg&)> act;
        INT_PTR result;
    } const cases[] = {
        {"OK button", [](CAboutDlg& a) { qobject_cast<QPushButton*>(a.ControlWidget(IDOK))->click(); }, IDOK},
        // The release runs the command that ends the box, from inside the button.
        {"OK clicked with the mouse", [](CAboutDlg& a) { QTest::mouseClick(a.ControlWidget(IDOK), Qt::LeftButton); }, IDOK},
        {"Space on OK", [](CAboutDlg& a) { QTest::keyClick(a.ControlWidget(IDOK), Qt::Key_Space); }, IDOK},
        {"Enter", [](CAboutDlg& a) { QTest::keyClick(a.GetSafeWidget()->focusWidget(), Qt::Key_Return); }, IDOK},
        {"Esc", [](CAboutDlg& a) { QTest::keyClick(a.GetSafeWidget(), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CAboutDlg& a) { a.GetSafeWidget()->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Each way of ending gets a new box, so no result is left over from the case before. The
        // three ways through OK and Enter give IDOK, as does Space, while Esc and the close box
        // give IDCANCEL.
        CAboutDlg about;
        EXPECT_EQ(test::RunModal(about, [&] { c.act(about); }), c.result) << c.how;
    }
}

// --- Icon ------------------------------------------------------------------

TEST_F(AboutTest, TheProgramIconIsTheWindowsBigAndSmallIcon) {
    // Checked before a window exists: the icon is already there once the dialog has been
    // constructed.
    ASSERT_NE(dlg.m_hIcon, nullptr);
    EXPECT_EQ(dlg.m_hIcon, AfxFindIcon(IDR_MAINFRAME));
    test::WithWindow(dlg, [&] {
        EXPECT_EQ(dlg.GetIcon(TRUE), dlg.m_hIcon);
        EXPECT_EQ(dlg.GetIcon(FALSE), dlg.m_hIcon);
        const QList<QSize> sizes = host()->windowIcon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        // The message returns the handle as a plain integer result, hence the cast.
        EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON)), dlg.m_hIcon);
    });
}

TEST_F(AboutTest, MinimizedWindowPaintsTheIconInTheMiddle) {
    // x = (client width - 32 + 1) / 2, y likewise, in signed integer division
    // that truncates towards zero (so -21 / 2 is -10, not -11).
    struct Case {
        int w, h;
        bool minimized;
        QPoint icon;  // where the icon's top left corner goes; unused if not minimized
    } const cases[] = {
        {100, 80, true, {34, 24}}, {101, 81, true, {35, 25}}, {33, 32, true, {1, 0}},
        {20, 11, true, {-5, -10}}, {100, 80, false, {}},
    };
    // For 100 x 80, (100 - 31) / 2 = 34 and (80 - 31) / 2 = 24. For 20 x 11 the window is smaller
    // than the icon: -11 / 2 gives -5, where rounding down would give -6, and -20 / 2 gives -10.
    test::WithWindow(dlg, [&] {
        for (const Case& c : cases) {
            // A fixed size keeps the client area at the case's numbers whether the window is shown
            // minimized or normal.
            host()->setFixedSize(c.w, c.h);
            if (c.minimized)
                host()->showMinimized();
            else
                host()->showNormal();
            ASSERT_EQ(dlg.IsIconic(), c.minimized ? TRUE : FALSE);

            QImage painted(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
            // A colour that stands out from the background, so a pixel the window leaves unpainted
            // shows up in the comparison.
            painted.fill(Qt::magenta);
            // Without the DrawChildren flag the controls are left out, and the image holds just
            // the background and what the window paints itself.
            host()->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);

            QImage expected(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
            expected.fill(host()->palette().window().color());
            if (c.minimized) {
                QPainter p(&expected);
                // The expected icon is made with the same conversion at 32 pixels, so the
                // comparison is about its place and not its drawing.
                p.drawPixmap(c.icon, IconToPixmap(dlg.m_hIcon, 32));
            }
            EXPECT_TRUE(painted == expected) << c.w << "x" << c.h << (c.minimized ? " minimized" : "");
        }
        host()->showNormal();
    });
}

// --- Help ------------------------------------------------------------------

TEST_F(AboutTest, HelpOpensFromTheButtonAndFromF1) {
    struct Case {
        const char* how;
        std::function<void(CTarvokDlg&)> act;
    } const cases[] = {
        {"Help button",
         [](CTarvokDlg& d) { qobject_cast<QAbstractButton*>(d.ControlWidget(IDC_HELPBUTTON))->click(); }},
        // F1 on the focused control goes up to the window and on to the
        // application as ID_HELP.
        {"F1", [](CTarvokDlg& d) { QTest::keyClick(d.ControlWidget(IDC_PATH), Qt::Key_F1); }},
    };
    for (const Case& c : cases) {
        test::WithWindow(dlg, [&] {
            // In the second round this also shows that the viewer of the first went away with its
            // window.
            ASSERT_EQ(HelpViewer::Current(), nullptr);
            c.act(dlg);
            HelpViewer* viewer = HelpViewer::Current();
            ASSERT_NE(viewer, nullptr) << c.how;
            EXPECT_TRUE(viewer->isVisible()) << c.how;
            EXPECT_EQ(viewer->FilePath(), QString::fromUtf8(kHelpFile)) << c.how;
            EXPECT_EQ(viewer->windowTitle(), U("Tarvok ヘルプ")) << c.how;
            EXPECT_TRUE(viewer->Browser()->toPlainText().contains(U("表示されるメッセージ"))) << c.how;
            // A second request shows the same window again.
            c.act(dlg);
            // The same pointer means that the open viewer was reused and no second one was made.
            EXPECT_EQ(HelpViewer::Current(), viewer) << c.how;
        });
    }
}

TEST_F(AboutTest, HelpClosesWhenTheMainWindowIsDestroyed) {
    // Both flags live outside the lambda because the signal comes while WithWindow takes the
    // window down, after the lambda has returned.
    bool windowStillUp = false;
    bool closed = false;
    test::WithWindow(dlg, [&] {
        dlg.OnHelpButton();
        ASSERT_NE(HelpViewer::Current(), nullptr);
        // The viewer must go on WM_DESTROY, while the window is still there,
        // not only later with the window that it belongs to.
        QObject::connect(HelpViewer::Current(), &QObject::destroyed, [&] {
            closed = true;
            // Asked at the moment the viewer goes: a widget that still exists shows that the
            // viewer went first.
            windowStillUp = dlg.GetSafeWidget() != nullptr;
        });
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(windowStillUp);
    EXPECT_EQ(HelpViewer::Current(), nullptr);
}

TEST(HelpFile, CoversTheColumnsEveryEventNameAndTheMessages) {
    QFile file(QString::fromUtf8(kHelpFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build puts the help file beside the program";
    const QString html = QString::fromUtf8(file.readAll());

    // Every name the decoders can show, from their own tables.
    std::vector<std::string_view> names = {smf::kUnknownMidiEventName, smf::kUnknownMetaEventName, smf::kExclusiveName};
    // Reading the names from the decoder's tables means that a new event name fails here until the
    // help page has it.
    for (const auto& row : smf::ChannelMessages()) names.push_back(row.name);
    for (const auto& row : smf::SystemMessages()) names.push_back(row.name);
    for (const auto& row : smf::MetaEvents()) names.push_back(row.name);
    for (std::string_view name : names) {
        // The tables hold CP932 bytes, so each name is converted before it is looked for in the
        // page, which was read as UTF-8.
        EXPECT_TRUE(html.contains(Cp932ToUnicode(name))) << Cp932ToUnicode(name).toStdString();
    }

    // The columns, the position arithmetic and the messages.
    const char* const texts[] = {
        "Meas",
        "dTime",
        "Event-Name",
        "Event-Value",
        "× 48",
        "入力ファイルが開けません",
        "メモリの確保に失敗",
        "MIDIファイルではありません",
        "出力ファイルが開けません",
        "出力ファイルに書き込めません",
    };
    // The search runs over the HTML source and not the displayed text, so each phrase has to stand
    // there unbroken by tags or entities.
    for (const char* text : texts) EXPECT_TRUE(html.contains(U(text))) << text;
}

}  // namespace
