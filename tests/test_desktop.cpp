// The program on a desktop: the focus after a listing, the event list's
// selection, copying, tooltips and column widths, opening a file from the
// command line or a drop, the menu keys, the help window, the path box, the
// group boxes and the window icon.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QStyleFactory>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "listing/TrackPages.h"
#include "platform/text/Cp932.h"
#include "platform/win/HelpViewer.h"
#include "platform/win/Icons.h"
#include "platform/eventlist/ListModel.h"
#include "rows/ListStore.h"
#include "platform/tuning/PushButton.h"
#include "platform/eventlist/ReportView.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"
#include "tests/WindowControls.h"

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Sjis;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Answers the popup menus that open while an action runs, each from inside
// its own loop: each is shown to onMenu, and closed with Esc if still open
// then.
struct MenuAnswerer {
    std::function<void(QMenu*)> onMenu;
    int menus = 0;
    QStringList lastItems;

    void run(const std::function<void()>& action) {
        test::ModalAnswers answers([this](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (!menu) return false;
            ++menus;
            lastItems.clear();
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) lastItems << a->text();
            if (onMenu) onMenu(menu);
            if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        });
        action();
    }
};

// A track whose events show a long value in the last column, a Japanese
// name, and (event 3) a text with a byte that is no character of code page 932.
std::vector<BYTE> SongTrack() {
    return Hex(R"(00 FF 03 05 50 69 61 6E 6F          # track name "Piano"
                  00 C0 05                            # program change
                  83 60 90 3C 64                      # note on
                  00 FF 01 03 41 42 81                # text "AB" and a lone lead byte
                  83 60 80 3C 40                      # note off
                  00 FF 2F 00)");
}

std::vector<BYTE> LongNoteTrack(int count) {
    std::vector<BYTE> track;
    for (int i = 0; i < count; ++i) track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}

class Desktop : public ::testing::Test {
protected:
    Desktop() {
        hooks::testing::UseSeams();
        // A listing of more than a page lets window messages through after
        // every page, however fast the machine makes its rows.
        listing::TheListingShape().frame = std::chrono::milliseconds(0);
        app.m_pMainWnd = &dlg;
        app.m_strHelpFilePath = TARVOK_BINARY_DIR "/app/tarvok.html";
    }
    ~Desktop() override {
        listing::TheListingShape() = kShape;
        HelpViewer::Quit();
        app.m_pMainWnd = nullptr;
        QApplication::clipboard()->clear();
    }

    static inline const listing::ListingShape kShape = listing::TheListingShape();
    QWidget* host() { return dlg.GetSafeWidget(); }
    ReportView* view() { return qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS)); }
    QAbstractButton* button(int id) { return qobject_cast<QAbstractButton*>(dlg.ControlWidget(id)); }
    void activate() {
        ASSERT_TRUE(test::Activate(host()));
    }
    std::string write(const std::vector<BYTE>& bytes, const std::string& name = "song.mid") {
        return dir.write(name, bytes);
    }
    void open(const std::vector<BYTE>& bytes) {
        AnswerFileDialog(write(bytes));
        dlg.OnBrowse();
    }
    // A track opened and listed in the active window.
    ReportView* listTrack(const std::vector<BYTE>& track) {
        activate();
        open(test::Smf(0, 480, {track}));
        dlg.OnAnalyze();
        return view();
    }
    // Where row r's cell of column c is, in the view's viewport.
    QPoint cellPoint(int row, int column) {
        return view()->visualRect(view()->model()->index(row, column)).center();
    }
    // What the list shows in a row, its cells joined as a saved line is.
    QString shownLine(int row) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << view()->model()->index(row, c).data().toString();
        return cells.join(QStringLiteral("  "));
    }

    test::TempDir dir;
    CTarvokApp app;
    CTarvokDlg dlg;
};

// --- Focus after a listing ---------------------------------------------------

TEST_F(Desktop, SpaceAfterAListingListsAgainInsteadOfSaving) {
    test::WithWindow(dlg, [&] {
        activate();
        open(test::Smf(0, 480, {SongTrack()}));
        QAbstractButton* analyze = button(IDC_ANALYZE);
        analyze->setFocus();
        QTest::keyClick(analyze, Qt::Key_Space);
        ASSERT_EQ(test::EventList(dlg).GetItemCount(), 6);
        EXPECT_EQ(QApplication::focusWidget(), analyze);

        // The next Space lists again: no save dialog, the rows back.
        test::EventList(dlg).DeleteAllItems();
        TheSeams().fileRequests.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(TheSeams().fileRequests.empty());
        EXPECT_EQ(test::EventList(dlg).GetItemCount(), 6);
        EXPECT_EQ(QApplication::focusWidget(), analyze);
    });
}

TEST_F(Desktop, FocusElsewhereStaysWhereItWas) {
    test::WithWindow(dlg, [&] {
        activate();
        open(test::Smf(0, 480, {SongTrack()}));
        struct Case {
            const char* where;
            int id;
        } const cases[] = {{"event list", IDC_EVENTS}, {"track list", IDC_TRACKLIST}, {"参照", IDC_BROWSE}};
        for (const Case& c : cases) {
            QWidget* control = dlg.ControlWidget(c.id);
            control->setFocus();
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ANALYZE, BN_CLICKED));
            EXPECT_EQ(QApplication::focusWidget(), control) << c.where;
        }
    });
}

TEST_F(Desktop, KeysDuringALongListingGoNowhere) {
    bool pumped = false;
    test::WithWindow(dlg, [&] {
        activate();
        open(test::Smf(0, 480, {LongNoteTrack(1000000)}));
        QAbstractButton* analyze = button(IDC_ANALYZE);
        analyze->setFocus();
        TheSeams().fileRequests.clear();
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                pumped = true;
                // The disabled button keeps the focus of its window, which
                // is not handed on to 結果保存, so Space saves nothing.
                EXPECT_TRUE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == host());
                QTest::keyClick(host(), Qt::Key_Space);
                EXPECT_TRUE(TheSeams().fileRequests.empty());
            },
            Qt::QueuedConnection);
        QTest::keyClick(analyze, Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), analyze);
    });
    EXPECT_TRUE(pumped);
}

// --- The event list ----------------------------------------------------------

TEST_F(Desktop, SelectingRowsNeverScrollsSidewaysAndAListingStartsTopLeft) {
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(LongNoteTrack(200));
        // The last column far wider than the view, as a long value makes it.
        v->horizontalHeader()->resizeSection(3, 3 * v->viewport()->width());
        QScrollBar* sideways = v->horizontalScrollBar();
        QScrollBar* down = v->verticalScrollBar();
        ASSERT_GT(sideways->maximum(), 0);

        sideways->setValue(0);
        const QPoint inWideColumn(v->viewport()->width() - 4, cellPoint(2, 0).y());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, inWideColumn);
        EXPECT_EQ(v->currentIndex().column(), 3);
        EXPECT_EQ(sideways->value(), 0) << "click";
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
            QTest::keyClick(v, key);
        EXPECT_EQ(sideways->value(), 0) << "keys";

        // Scrolled both ways, the next listing and the next file start at the top left.
        for (const std::function<void()>& again : std::vector<std::function<void()>>{
                 [&] { dlg.OnAnalyze(); }, [&] { open(test::Smf(0, 480, {LongNoteTrack(200)})); }}) {
            sideways->setValue(sideways->maximum() / 2);
            down->setValue(50);
            again();
            dlg.OnAnalyze();
            EXPECT_EQ(sideways->value(), 0);
            EXPECT_EQ(down->value(), 0);
        }
    });
}

TEST_F(Desktop, RowsAreSelectedWithClickShiftCtrlAndCtrlA) {
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(LongNoteTrack(20));
        using Ranges = std::vector<std::pair<int, int>>;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(1, 0));
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{1, 1}}));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellPoint(3, 2));
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{1, 3}}));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(6, 1));
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{1, 3}, {6, 6}}));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(2, 1));
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{1, 1}, {3, 3}, {6, 6}}));
        QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(0, 0));
        QTest::keyClick(v, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{0, 20}}));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(4, 0));
        QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(v->selectedRowRanges(), (Ranges{{0, 20}}));
    });
}

// Ctrl+Shift+C copies the selected rows as the saved file has them; Ctrl+C
// as the view shows them, the cells of the columns shown in the view's
// order separated by tabs.
TEST_F(Desktop, CopyPutsTheSelectedRowsInRowOrderAsTheSavedFileHasThem) {
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(SongTrack());
        // Row 4 first, then row 1 and rows 2 to 3 added: the text is in row order.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(4, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(1, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, cellPoint(3, 0));
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), U("1,0\t0\tCnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ\tC005\n"
                                                       "1,48\t480\t9nntve:ﾉｰﾄon\t903C64\n"
                                                       "1,48\t0\tFF01LnTx:ﾃｷｽﾄ\tAB‹81›\n"
                                                       "1,96\t480\t8nntve:ﾉｰﾄoff\t803C40\n"));
        // In the view's order: Event-Name dragged before Meas.
        v->horizontalHeader()->moveSection(2, 0);
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(U("Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ\t1,0\t0\tC005\n")))
            << QApplication::clipboard()->text().toStdString();
        v->horizontalHeader()->moveSection(0, 2);
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString expected = U("1,0  0  Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ  C005\n"
                                   "1,48  480  9nntve:ﾉｰﾄon  903C64\n") +
                                 // The lone lead byte shows, and is copied, as its marker.
                                 U("1,48  0  FF01LnTx:ﾃｷｽﾄ  AB‹81›\n") + U("1,96  480  8nntve:ﾉｰﾄoff  803C40\n");
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
        for (int row : {1, 2, 3, 4}) EXPECT_TRUE(expected.contains(shownLine(row) + '\n')) << row;

        // Ctrl+A, Ctrl+Shift+C: every row; the saved file's bytes, converted.
        QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const std::string saved = (dir.path() / "all.txt").string();
        AnswerFileDialog(saved);
        dlg.OnSaveResult();
        const std::vector<BYTE> bytes = test::ReadFile(saved);
        QString fromFile = Cp932ToUnicode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        fromFile.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(QApplication::clipboard()->text(), fromFile);
    });
}

// The copied text is the rows' bytes converted as the list converts them,
// whatever the bytes: every single byte, Japanese texts, lone lead bytes,
// undefined pairs and random bytes.
TEST(CopiedText, IsTheSavedLinesConvertedFromCodePage932) {
    std::vector<std::string> cells;
    for (int b = 1; b < 256; ++b) cells.emplace_back(1, static_cast<char>(b));
    for (const char* utf8 : {"ﾉｰﾄon", "歌詞の一行", "ｼｰｹﾝｽ名/ﾄﾗｯｸ名", "全角　空白", "＼〜∥－￠"}) cells.push_back(Sjis(utf8));
    for (const char* hex : {"81", "8140", "85 81 40", "81 20", "A0", "FD FE FF", "82 A0 A1", "EF 40 E0"}) {
        const std::vector<BYTE> bytes = Hex(hex);
        cells.emplace_back(bytes.begin(), bytes.end());
    }
    std::mt19937 random(15);
    for (int i = 0; i < 2000; ++i) {
        std::string cell(random() % 12, '\0');
        for (char& c : cell) c = static_cast<char>(random() % 4 ? 0x80 + random() % 128 : random() % 128);
        cells.push_back(cell);
    }
    ListStore store;
    store.setColumnCount(4);
    ListModel model(store);
    for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 50});
    std::string lines;
    for (size_t r = 0; r + 3 < cells.size(); r += 4) {
        store.appendRow({cells[r], cells[r + 1], cells[r + 2], cells[r + 3]});
        lines += cells[r] + "  " + cells[r + 1] + "  " + cells[r + 2] + "  " + cells[r + 3] + "\n";
    }
    model.flush();
    const int rows = store.rowCount();
    EXPECT_EQ(model.rowsText({{0, rows - 1}}), Cp932ToUnicode(lines));
    // Each row alone, as the list shows its cells.
    for (int r = 0; r < rows; ++r) {
        QStringList shown;
        for (int c = 0; c < 4; ++c) shown << Cp932ToUnicode(store.cell(r, c));
        ASSERT_EQ(model.rowsText({{r, r}}), shown.join(QStringLiteral("  ")) + '\n') << r;
    }
}

TEST_F(Desktop, ContextMenuCopiesTheSelectionAndTheMenuKeysOpenItInTheList) {
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(SongTrack());
        QApplication::clipboard()->setText(QStringLiteral("before"));

        // Nothing selected: the item is there but off.
        v->clearSelection();
        MenuAnswerer idle;
        bool enabled = true;
        idle.onMenu = [&](QMenu* m) { enabled = m->actions().front()->isEnabled(); };
        idle.run([&] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, cellPoint(0, 0), v->viewport()->mapToGlobal(cellPoint(0, 0)));
            QApplication::sendEvent(v->viewport(), &e);
        });
        EXPECT_EQ(idle.menus, 1);
        EXPECT_FALSE(enabled);

        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(2, 0));
        for (const auto& [how, keys] : std::vector<std::pair<const char*, std::function<void()>>>{
                 {"right click",
                  [&] {
                      QContextMenuEvent e(QContextMenuEvent::Mouse, cellPoint(2, 3),
                                          v->viewport()->mapToGlobal(cellPoint(2, 3)));
                      QApplication::sendEvent(v->viewport(), &e);
                  }},
                 {"Shift+F10", [&] { QTest::keyClick(v, Qt::Key_F10, Qt::ShiftModifier); }},
                 {"menu key", [&] { QTest::keyClick(v, Qt::Key_Menu); }}}) {
            QApplication::clipboard()->setText(QStringLiteral("before"));
            MenuAnswerer answerer;
            answerer.onMenu = [](QMenu* m) {
                m->setActiveAction(m->actions().front());
                QTest::keyClick(m, Qt::Key_Return);
            };
            answerer.run(keys);
            EXPECT_EQ(answerer.menus, 1) << how;
            EXPECT_EQ(answerer.lastItems.value(0), U("コピー")) << how;  // the list's parts follow it
            EXPECT_EQ(QApplication::clipboard()->text(), QString(shownLine(2)).replace(QStringLiteral("  "), QStringLiteral("\t")) + '\n')
                << how;
        }
    });
}

// What the window adds to the list's menu comes after コピー, a separator
// before each part, and runs its handler when chosen.
TEST_F(Desktop, ContextMenuPartsFollowCopyAndRunTheirItems) {
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(SongTrack());
        int ran = 0;
        v->addMenuPart([&ran](QMenu& menu) {
            QObject::connect(menu.addAction(QStringLiteral("one")), &QAction::triggered, [&ran] { ran += 1; });
        });
        v->addMenuPart([&ran](QMenu& menu) {
            QObject::connect(menu.addAction(QStringLiteral("two")), &QAction::triggered, [&ran] { ran += 10; });
        });
        MenuAnswerer answerer;
        QStringList shape;
        answerer.onMenu = [&shape](QMenu* m) {
            for (QAction* a : m->actions()) shape << (a->isSeparator() ? QStringLiteral("-") : a->text());
            m->setActiveAction(m->actions().last());
            QTest::keyClick(m, Qt::Key_Return);
        };
        answerer.run([&] { QTest::keyClick(v, Qt::Key_Menu); });
        // After the parts the list has of its own (文字コード).
        ASSERT_GE(shape.size(), 5);
        EXPECT_EQ(shape.front(), U("コピー"));
        EXPECT_EQ(shape.mid(shape.size() - 4), (QStringList{"-", "one", "-", "two"}));
        EXPECT_EQ(ran, 10);
    });
}

TEST_F(Desktop, TooltipShowsTheWholeTextOfACutOffCellOnly) {
    // A text of 40 characters, one of 3000 bytes (more than a cell shows).
    const std::string shortText = "a text that is cut off in a narrow cell";
    std::vector<BYTE> track = Hex("00 FF 01");
    track.push_back(static_cast<BYTE>(shortText.size()));
    track.insert(track.end(), shortText.begin(), shortText.end());
    track.insert(track.end(), {0x00, 0xFF, 0x01, 0x97, 0x38});  // 3000 bytes follow
    for (int i = 0; i < 3000; ++i) track.push_back(static_cast<BYTE>('0' + i % 10));
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(track);
        v->horizontalHeader()->resizeSection(3, 60);
        const auto tipAt = [&](int row, int column) -> QString {
            QToolTip::hideText();
            const QPoint at = cellPoint(row, column);
            QHelpEvent e(QEvent::ToolTip, at, v->viewport()->mapToGlobal(at));
            QApplication::sendEvent(v->viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        EXPECT_TRUE(tipAt(0, 1).isEmpty()) << "a delta time fits";
        const QString tip = tipAt(0, 3);
        EXPECT_TRUE(tip.contains(QString::fromStdString(shortText))) << tip.toStdString();

        // The long one: 2048 characters and an ellipsis, 64 to a line.
        QString digits;
        for (int i = 0; i < 2048; ++i) digits += QChar('0' + i % 10);
        QString lines;
        for (int at = 0; at < 2048; at += 64) lines += (at ? QStringLiteral("<br>") : QString()) + digits.mid(at, 64);
        EXPECT_EQ(tipAt(1, 3), QStringLiteral("<p style=\"white-space:pre\">") + lines + "<br>" + QChar(0x2026) + "</p>");
        QToolTip::hideText();
    });
}

TEST_F(Desktop, DoubleClickOnADividerFitsTheColumnToItsWidestCellInView) {
    std::vector<BYTE> track;
    const auto text = [&](const std::string& s) {
        track.insert(track.end(), {0x00, 0xFF, 0x01, static_cast<BYTE>(s.size())});
        track.insert(track.end(), s.begin(), s.end());
    };
    text("short");
    text("a somewhat longer text in view");
    for (int i = 0; i < 100; ++i) text("x");
    text("a much much much longer text, far below the rows in view, that must not count");
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(track);
        QHeaderView* header = v->horizontalHeader();
        header->resizeSection(3, 20);
        const int divider = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(divider, header->height() / 2));
        const int width = header->sectionSize(3);
        const QFontMetrics fm(v->font());
        EXPECT_GE(width, fm.horizontalAdvance(U("a somewhat longer text in view")));
        EXPECT_LT(width, fm.horizontalAdvance(U("a much much much longer text, far below the rows in view")));
    });
}

// Cells are drawn as glyph runs where they can be, the rest by the delegate;
// the picture is the delegate's, pixel for pixel: at the top, scrolled down
// and sideways, with a selected and a current row, with texts cut off at
// every width, with random texts, in an active and an inactive window.
TEST_F(Desktop, CellsDrawnAsGlyphRunsLookAsTheDelegateDrawsThem) {
    std::vector<BYTE> track;
    const auto meta = [&](int type, const std::string& s) {
        track.insert(track.end(), {0x00, 0xFF, static_cast<BYTE>(type), static_cast<BYTE>(s.size())});
        track.insert(track.end(), s.begin(), s.end());
    };
    meta(0x03, Sjis("ピアノ"));                      // full-width: glyph runs too
    meta(0x01, "\xB6\xC0\xB6\xC5 kana, ASCII ~{|}");  // half-width katakana
    meta(0x01, "tab\there, DEL\x7F, lone lead \x81");  // the delegate's
    meta(0x05, "trailing blanks   ");
    meta(0x01, std::string(120, 'W'));                 // wider than its column: elided
    // Rows 5 to 12, shown at every width below.
    meta(0x01, "two lines\n");                         // the first, and an ellipsis
    meta(0x01, std::string(40, 'M') + "\n");           // the first, elided
    meta(0x05, Sjis("さくら　さくら　やよいの空は　見わたすかぎり") + "\n");
    meta(0x01, "\xB6\xDE\xB7\xDE\xB8\xDE\xB9\xDE\xBA\xDE \xCA\xDF\xCB\xDF\xCC\xDF\xCD\xDF\xCE\xDF "
               "\xB6\xDE\xB7\xDE\xB8\xDE\xB9\xDE\xBA\xDE\xCA\xDF\xCB\xDF");  // ｶﾞ: one grapheme each
    meta(0x02, Sjis("著作権表示 ①Ⅰ㈱ ＡＢＣ ΑΒΓαβγ АБВабв ─│┌┐ ㍉㌔ §¨°±　全角スペース終わり　"));
    meta(0x01, Sjis("FF03LnTx:ｼｰｹﾝｽ/ﾄﾗｯｸ名 の長いテキスト、ここで切れる"));
    for (int i = 20; i < 34; i += 2) meta(0x01, std::string(i, 'x') + "\n");  // the first just fitting
    const std::vector<std::uint8_t> body = test::WellFormedTrack(11, 400);
    track.insert(track.end(), body.begin(), body.end());
    test::WithWindow(dlg, [&] {
        ReportView* v = listTrack(track);
        auto* model = qobject_cast<ListModel*>(v->model());
        ASSERT_NE(model, nullptr);
        const auto both = [&](const char* where, bool mostlyRuns = true) {
            SCOPED_TRACE(where);
            v->setGlyphRuns(false);
            const size_t before = model->dataRequests();
            const QImage delegate = v->viewport()->grab().toImage();
            const size_t delegateCells = model->dataRequests() - before;
            v->setGlyphRuns(true);
            const QImage runs = v->viewport()->grab().toImage();
            const size_t runCells = model->dataRequests() - before - delegateCells;
            ASSERT_EQ(delegate.size(), runs.size());
            // Most cells went the glyph runs' way, or at least some.
            EXPECT_LT(runCells * (mostlyRuns ? 2 : 1), delegateCells);
            int differing = 0;
            for (int y = 0; y < delegate.height(); ++y)
                for (int x = 0; x < delegate.width(); ++x)
                    if (delegate.pixel(x, y) != runs.pixel(x, y)) ++differing;
            EXPECT_EQ(differing, 0);
        };
        both("at the top");
        // Rows 5 to 12 at every width of the column, one pixel apart: every
        // place the ellipsis can come.
        v->verticalScrollBar()->setValue(5);
        for (int width = 20; width < 300; ++width) {
            v->horizontalHeader()->resizeSection(3, width);
            both((std::to_string(width) + " pixels").c_str());
        }
        v->verticalScrollBar()->setValue(0);
        v->selectionModel()->select(v->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        v->setCurrentIndex(v->model()->index(5, 1));
        v->setFocus();
        both("a selected and a current row");
        v->verticalScrollBar()->setValue(57);
        v->horizontalScrollBar()->setValue(37);
        both("scrolled");
        // Texts cut off with an ellipsis, on the left and on the right.
        for (int column = 0; column < 4; ++column) v->horizontalHeader()->resizeSection(column, 23 + 9 * column);
        both("narrow columns");

        // Texts of random characters of every kind code page 932 has, and
        // some bytes that are none: whatever the glyph runs draw, they draw
        // as the delegate does.
        std::mt19937 random(5);
        const auto pick = [&](int from, int to) { return from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1)); };
        std::vector<BYTE> texts;
        for (int row = 0; row < 200; ++row) {
            std::string t;
            const int length = pick(1, 40);
            while (static_cast<int>(t.size()) < length) {
                const int kind = pick(0, 19);
                if (kind < 6) {
                    t += static_cast<char>(pick(0x20, 0x7E));
                } else if (kind < 10) {
                    t += static_cast<char>(pick(0xA1, 0xDF));
                } else if (kind < 18) {
                    const int lead = pick(0, 1) ? pick(0x81, 0x9F) : pick(0xE0, 0xFC);
                    t += static_cast<char>(lead);
                    t += static_cast<char>(pick(0, 1) ? pick(0x40, 0x7E) : pick(0x80, 0xFC));
                } else {
                    t += static_cast<char>(pick(0x80, 0xFF));
                }
            }
            texts.insert(texts.end(), {0x00, 0xFF, 0x01, static_cast<BYTE>(t.size())});
            texts.insert(texts.end(), t.begin(), t.end());
        }
        texts.insert(texts.end(), {0x00, 0xFF, 0x2F, 0x00});
        open(test::Smf(0, 480, {texts}));
        dlg.OnAnalyze();
        for (int at = 0; at < 200; at += 13) {
            v->verticalScrollBar()->setValue(at);
            for (int width = 40; width < 320; width += 17) {
                v->horizontalHeader()->resizeSection(3, width);
                both(("random texts from row " + std::to_string(at) + ", " + std::to_string(width) + " pixels").c_str(),
                     false);
            }
        }
        host()->clearFocus();
        QWidget other;
        other.show();
        EXPECT_TRUE(test::Activate(&other));
        both("in an inactive window");
    });
}

TEST_F(Desktop, DoubleClickOnATrackNumberListsThatTrack) {
    test::WithWindow(dlg, [&] {
        activate();
        open(test::Smf(1, 480, {Hex("00 FF 2F 00"), SongTrack()}));
        auto* tracks = qobject_cast<QListWidget*>(dlg.ControlWidget(IDC_TRACKLIST));
        const QRect second = tracks->visualItemRect(tracks->item(1));
        // A double click as the window system delivers it: press, release,
        // the second press as a double click, release.
        const QPointF at = second.center();
        const QPointF global = tracks->viewport()->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(tracks->viewport(), &e);
        }
        EXPECT_EQ(test::TrackList(dlg).GetCurSel(), 1);
        EXPECT_EQ(test::EventList(dlg).GetItemCount(), 6);
        EXPECT_EQ(test::EventList(dlg).ItemTextView(0, 3), "Piano");
    });
}

// --- Opening from the command line and by a drop ------------------------------

TEST(CommandLine, TheFirstFileOpensQtsOptionsAreQtsAndTheRestIsTold) {
    struct Case {
        std::vector<const char*> args;
        bool start;
        int status;
        const char* file;
        const char* err;  // the start of what goes to standard error
    } const cases[] = {
        {{"tarvok"}, true, 0, "", ""},
        {{"tarvok", "/a b/曲.mid"}, true, 0, "/a b/曲.mid", ""},
        {{"tarvok", "/a/./b/../song.mid"}, true, 0, "/a/song.mid", ""},
        {{"tarvok", "/a.mid", "/b.mid"}, true, 0, "/a.mid", "tarvok: /b.mid: not opened: a window opens one file, /a.mid\n"},
        {{"tarvok", "-platform", "offscreen", "/a.mid"}, true, 0, "/a.mid", ""},
        {{"tarvok", "-style=Fusion", "-reverse", "--", "/-a.mid"}, true, 0, "/-a.mid", ""},
        {{"tarvok", "/\xff.mid"}, true, 0, "/\xff.mid", ""},  // a name's bytes as given, whatever the locale
        {{"tarvok", "--bogus", "/a.mid"}, false, 2, "", "tarvok: Unknown option 'bogus'.\nTry 'tarvok --help'"},
        {{"tarvok", "-style"}, false, 2, "", "tarvok: Missing value after '-style'."},
        {{"tarvok", "-h"}, false, 0, "", ""},
        {{"tarvok", "--version", "/a.mid"}, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        const CTarvokApp::CommandLine line = CTarvokApp::ReadCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line.start, c.start);
        EXPECT_EQ(line.status, c.status);
        EXPECT_EQ(line.file, c.file);
        EXPECT_TRUE(line.err.starts_with(c.err)) << line.err;
        EXPECT_EQ(line.err.empty(), !*c.err);
    }
    // A relative path counts from the working folder.
    const char* relative[] = {"tarvok", "song.mid"};
    EXPECT_EQ(CTarvokApp::ReadCommandLine(2, relative).file.View(), (std::filesystem::current_path() / "song.mid").string());
}

// What the window shows and holds after opening.
struct Shown {
    QString path, format, tracks, division;
    int trackCount, selected, rows;
    std::vector<std::string> messages;
    bool operator==(const Shown&) const = default;
};

class Opening : public Desktop {
protected:
    // Opens path one way in a fresh window, after a first file was opened
    // and listed; what the window shows then.
    Shown openedBy(const std::function<void(CTarvokDlg&, const std::string&)>& how, const std::string& path) {
        hooks::testing::UseSeams();
        CTarvokDlg fresh;
        Shown result{};
        test::WithWindow(fresh, [&] {
            AnswerFileDialog(write(test::Smf(1, 96, {Hex("00 FF 2F 00"), Hex("00 FF 2F 00")}), "first.mid"));
            fresh.OnBrowse();
            fresh.OnAnalyze();
            how(fresh, path);
            auto text = [&](int id) { return qobject_cast<QLineEdit*>(fresh.ControlWidget(id))->text(); };
            result = {text(IDC_PATH), text(IDC_FORMAT), text(IDC_TRACKS), text(IDC_DIVISION),
                      test::TrackList(fresh).GetCount(), test::TrackList(fresh).GetCurSel(),
                      test::EventList(fresh).GetItemCount(), TheSeams().messageBoxes};
        });
        return result;
    }
};

void ByBrowse(CTarvokDlg& d, const std::string& path) {
    AnswerFileDialog(path);
    d.OnBrowse();
}

void ByDrop(CTarvokDlg& d, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(PathToUnicode(path))});
    QWidget* w = d.GetSafeWidget();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
    ASSERT_TRUE(drop.isAccepted());
    test::LetPostedThrough(w);  // the file opens once the drop's message is handled
}

TEST_F(Opening, CommandLineFileAndDropOpenAsTheOpenDialogDoes) {
    const std::string good = write(test::Smf(1, 480, {SongTrack(), SongTrack(), SongTrack()}), "good file.mid");
    // A RIFF file: "RIFF", a size nothing reads, "RMID", a "data" chunk with
    // a little-endian length and the Standard MIDI File.
    std::vector<BYTE> wrapped = Hex("52494646 00000000 524d4944 64617461");
    const std::vector<BYTE> inner = test::Smf(0, 96, {Hex("00 FF 2F 00")});
    for (int shift = 0; shift < 32; shift += 8) wrapped.push_back(static_cast<BYTE>(inner.size() >> shift));
    wrapped.insert(wrapped.end(), inner.begin(), inner.end());
    const std::string riff = write(wrapped, "wrapped.rmi");
    const std::string tiny = write(Hex("4D 54 68 64"), "tiny.mid");
    const std::string missing = (dir.path() / "missing.mid").string();
    struct Case {
        std::string path;
        int tracks;  // after opening; 2 (the first file's) if it did not open
        bool message;
    } const cases[] = {{good, 3, false}, {riff, 1, false}, {tiny, 2, true}, {missing, 2, true}};
    for (const auto& [path, tracks, message] : cases) {
        const Shown byBrowse = openedBy(ByBrowse, path);
        EXPECT_EQ(byBrowse.trackCount, tracks) << path;
        EXPECT_EQ(!byBrowse.messages.empty(), message) << path;
        const Shown byCommandLine = openedBy(
            [](CTarvokDlg& d, const std::string& p) {
                d.SetStartFile(CString(std::string_view(p)));
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDM_OPENSTARTFILE, 0));
            },
            path);
        const Shown byDrop = openedBy(ByDrop, path);
        EXPECT_EQ(byCommandLine, byBrowse) << path;
        EXPECT_EQ(byDrop, byBrowse) << path;
    }
    EXPECT_EQ(openedBy(ByBrowse, good).path, PathToUnicode(good));
}

TEST_F(Opening, TheCommandLineFileOpensOnceTheWindowIsUp) {
    const std::string path = write(test::Smf(1, 480, {SongTrack(), SongTrack()}));
    dlg.SetStartFile(CString(std::string_view(path)));
    bool shownFirst = false;
    test::WithWindow(dlg, [&] {
        shownFirst = host()->isVisible() && test::TrackList(dlg).GetCount() == 0;
        test::LetPostedThrough(host());
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.ControlWidget(IDC_PATH))->text(), PathToUnicode(path));
        EXPECT_EQ(test::TrackList(dlg).GetCount(), 2);
        EXPECT_EQ(test::TrackList(dlg).GetCurSel(), 0);
    });
    EXPECT_TRUE(shownFirst);
}

TEST_F(Opening, DropsOfSeveralFilesOrOfNoFileOpenNothing) {
    const std::string a = write(test::Smf(0, 480, {SongTrack()}), "a.mid");
    const std::string b = write(test::Smf(0, 480, {SongTrack()}), "b.mid");
    test::WithWindow(dlg, [&] {
        struct Case {
            const char* what;
            QList<QUrl> urls;
            bool enterAccepted;
        } const cases[] = {
            {"two files", {QUrl::fromLocalFile(PathToUnicode(a)), QUrl::fromLocalFile(PathToUnicode(b))}, true},
            {"a web address", {QUrl(QStringLiteral("https://example.org/song.mid"))}, false},
            {"no address", {}, false},
        };
        for (const Case& c : cases) {
            QMimeData data;
            if (c.urls.isEmpty())
                data.setText(QStringLiteral("song.mid"));
            else
                data.setUrls(c.urls);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(host(), &enter);
            EXPECT_EQ(enter.isAccepted(), c.enterAccepted) << c.what;
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(host(), &drop);
            test::LetPostedThrough(host());
            EXPECT_EQ(test::TrackList(dlg).GetCount(), 0) << c.what;
            EXPECT_TRUE(TheSeams().messageBoxes.empty()) << c.what;
        }
    });
}

TEST_F(Opening, ADropDuringAListingIsRefused) {
    const std::string other = write(test::Smf(1, 96, {SongTrack(), SongTrack()}), "other.mid");
    bool pumped = false;
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {LongNoteTrack(1000000)}));
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                pumped = true;
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(PathToUnicode(other))});
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(host(), &enter);
                EXPECT_FALSE(enter.isAccepted());
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(host(), &drop);
                EXPECT_FALSE(drop.isAccepted());
                // Nor does a drop message that still comes then open anything.
                DropFiles files{{CString(std::string_view(other))}};
                dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&files));
            },
            Qt::QueuedConnection);
        dlg.OnAnalyze();
        test::LetPostedThrough(host());
        EXPECT_EQ(test::TrackList(dlg).GetCount(), 1);
        EXPECT_EQ(test::EventList(dlg).GetItemCount(), 1000001);
    });
    EXPECT_TRUE(pumped);
}

TEST(DropFiles, QueryGivesTheCountAndEachPath) {
    DropFiles files{{CString("/a/b.mid"), CString("/c.mid")}};
    EXPECT_EQ(DragQueryFile(&files, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(&files, 0, nullptr, 0), 8u);
    char buffer[5];
    EXPECT_EQ(DragQueryFile(&files, 0, buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "/a/b");
    char whole[16];
    EXPECT_EQ(DragQueryFile(&files, 1, whole, sizeof whole), 6u);
    EXPECT_STREQ(whole, "/c.mid");
    EXPECT_EQ(DragQueryFile(&files, 2, whole, sizeof whole), 0u);
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

// --- The window's menu from the keyboard ----------------------------------------

TEST_F(Desktop, ShiftF10AndTheMenuKeyOpenTheWindowsMenuAnywhereButInTheEventList) {
    test::WithWindow(dlg, [&] {
        activate();
        for (const int id : {IDC_PATH, IDC_BROWSE, IDC_TRACKLIST, IDC_ANALYZE, IDC_HELPBUTTON}) {
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                                 std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
                QWidget* control = dlg.ControlWidget(id);
                activate();  // again after the last menu closed
                control->setFocus();
                MenuAnswerer answerer;
                answerer.run([&] { QTest::keyClick(control, key, modifiers); });
                EXPECT_EQ(answerer.menus, 1) << id << " " << key;
                ASSERT_FALSE(answerer.lastItems.isEmpty());
                EXPECT_EQ(answerer.lastItems.back(), U("ﾊﾞｰｼﾞｮﾝ情報(Tarvok) (&A)...")) << id;
            }
        }
    });
}

// --- Help ----------------------------------------------------------------------

TEST_F(Desktop, EscAndCtrlWCloseTheHelpWindowWhichFitsTheScreen) {
    test::WithWindow(dlg, [&] {
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            dlg.OnHelpButton();
            HelpViewer* viewer = HelpViewer::Current();
            ASSERT_NE(viewer, nullptr);
            const QRect room = viewer->screen()->availableGeometry();
            EXPECT_TRUE(room.contains(viewer->frameGeometry())) << viewer->frameGeometry().height();
            EXPECT_LE(viewer->height(), room.height() - HelpViewer::kFrameRoom);
            ASSERT_TRUE(test::Activate(viewer));
            QTest::keySequence(viewer->Browser(), keys);
            EXPECT_TRUE(test::WaitFor([] { return HelpViewer::Current() == nullptr; },
                                      "the help window to close on " + keys.toString().toStdString()));
            // The main window is still there.
            EXPECT_TRUE(dlg.ContinueModal());
        }
    });
}

TEST(HelpPage, TellsHowToReachTheAboutBoxWithoutAStrayAmpersand) {
    QFile file(QStringLiteral(TARVOK_BINARY_DIR "/app/tarvok.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(html.contains(QStringLiteral("&amp;A)")));
    for (const char* text : {"ﾊﾞｰｼﾞｮﾝ情報(Tarvok) (A)...", "Shift+F10", "メニューキー", "Ctrl+C", "Ctrl+A", "コピー",
                             "ダブルクリック", "ドロップ", "Ctrl+W"})
        EXPECT_TRUE(html.contains(U(text))) << text;
}

// --- The path box, the group boxes, the icon --------------------------------------

TEST_F(Desktop, PathBoxShowsTheEndOfALongPathAndTheWholePathAsItsTooltip) {
    const std::string deep = (dir.path() / std::string(120, 'd')).string();
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/名前の長い曲.mid";
    {
        const std::vector<BYTE> bytes = test::Smf(0, 480, {SongTrack()});
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    test::WithWindow(dlg, [&] {
        AnswerFileDialog(path);
        dlg.OnBrowse();
        auto* box = qobject_cast<QLineEdit*>(dlg.ControlWidget(IDC_PATH));
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());
        EXPECT_EQ(box->text(), PathToUnicode(path));
        EXPECT_EQ(box->cursorPosition(), box->text().size());
        EXPECT_EQ(box->toolTip(), PathToUnicode(path));
        // The box is scrolled to its end: the cursor, after the file's name,
        // stands at its right edge, not past it.
        box->grab();  // the box scrolls as it paints
        const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GT(cursor.left(), box->width() / 2);
        EXPECT_LE(cursor.right(), box->width());
    });
}

TEST_F(Desktop, GroupBoxFramesClearTheControlsInside) {
    test::WithWindow(dlg, [&] {
        const auto groups = host()->findChildren<QGroupBox*>();
        ASSERT_EQ(groups.size(), 2);
        for (QGroupBox* group : groups) {
            QImage drawn(group->size(), QImage::Format_ARGB32);
            const QColor background = host()->palette().window().color();
            drawn.fill(background);
            group->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            int inside = 0;
            for (QWidget* control : host()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (control == group || !group->geometry().contains(control->geometry())) continue;
                ++inside;
                // No pixel of the frame on the control or right around it.
                const QRect around = control->geometry().translated(-group->pos()).adjusted(-1, -1, 1, 1);
                int framePixels = 0;
                for (int y = around.top(); y <= around.bottom(); ++y)
                    for (int x = around.left(); x <= around.right(); ++x)
                        framePixels += drawn.pixelColor(x, y) != background;
                EXPECT_EQ(framePixels, 0) << group->title().toStdString() << " / " << control->objectName().toStdString();
            }
            EXPECT_GE(inside, 2) << group->title().toStdString();
        }
    });
}

// The event list's scroll bars paint every pixel of their own, and so the
// window and the frame behind them are not painted first: the picture is
// the same as when they are painted first, in every state of the bars.
TEST_F(Desktop, TheEventListsScrollBarsPaintAllTheirPixels) {
    test::WithWindow(dlg, [&] {
        activate();
        ReportView* v = listTrack(LongNoteTrack(300));
        v->horizontalHeader()->resizeSection(3, 900);
        QApplication::processEvents();
        const auto bars = {v->verticalScrollBar(), v->horizontalScrollBar()};
        for (QScrollBar* bar : bars) {
            ASSERT_TRUE(bar->isVisible());
            EXPECT_TRUE(bar->testAttribute(Qt::WA_OpaquePaintEvent));
        }
        const auto same = [&](const char* state) {
            SCOPED_TRACE(state);
            const QImage opaque = host()->grab().toImage();
            for (QScrollBar* bar : bars) bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
            const QImage behind = host()->grab().toImage();
            for (QScrollBar* bar : bars) bar->setAttribute(Qt::WA_OpaquePaintEvent, true);
            EXPECT_EQ(opaque, behind);
        };
        same("at the top");
        v->verticalScrollBar()->setValue(150);
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
        same("scrolled to the end");
        QTest::mousePress(v->verticalScrollBar(), Qt::LeftButton, {}, v->verticalScrollBar()->rect().center());
        same("a slider held");
        QTest::mouseRelease(v->verticalScrollBar(), Qt::LeftButton, {}, v->verticalScrollBar()->rect().center());
        v->setEnabled(false);
        same("greyed");
        v->setEnabled(true);
    });
}

// The focus shows on the track list's current item alone: when the focus
// comes to the list or goes from it, that item is what changes and all that
// is repainted (not the frame, the scroll bar, the other items or the window
// and group box behind them).
TEST_F(Desktop, TheTrackListRepaintsOnlyItsCurrentItemWhenTheFocusComesOrGoes) {
    test::WithWindow(dlg, [&] {
        activate();
        std::vector<std::vector<BYTE>> tracks(12, SongTrack());
        open(test::Smf(1, 480, tracks));
        auto* list = qobject_cast<QListWidget*>(dlg.ControlWidget(IDC_TRACKLIST));
        ASSERT_NE(list, nullptr);
        struct Painted : QObject {
            std::map<QWidget*, QRegion> regions;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint) regions[static_cast<QWidget*>(o)] += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } painted;
        for (QWidget* w : host()->findChildren<QWidget*>()) w->installEventFilter(&painted);
        host()->installEventFilter(&painted);
        // The window paints what a change made dirty in one pass.
        const auto listPainted = [&](const char* when) {
            return test::WaitFor([&] { return painted.regions.count(list->viewport()) > 0; },
                                 std::string("the track list's paint after ") + when);
        };
        list->setFocus();
        list->setCurrentRow(3);
        ASSERT_TRUE(listPainted("the focus came to it"));
        painted.regions.clear();
        const QRect item = list->visualRect(list->currentIndex());
        const QRect current = item.translated(list->viewport()->pos());
        ASSERT_FALSE(current.isEmpty());
        const QImage withFocus = list->grab().toImage();
        painted.regions.clear();

        const auto onlyTheItemPainted = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const auto& [w, region] : painted.regions) {
                if (w == list->viewport())
                    EXPECT_TRUE((region - item).isEmpty());
                else
                    EXPECT_FALSE(w == list || list->isAncestorOf(w) || qobject_cast<QGroupBox*>(w) || w == host())
                        << w->metaObject()->className() << " painted";
            }
            EXPECT_TRUE(painted.regions.count(list->viewport()));
            painted.regions.clear();
        };
        button(IDC_ANALYZE)->setFocus();
        listPainted("the focus went to a button");
        onlyTheItemPainted("the focus gone to a button");
        const QImage withoutFocus = list->grab().toImage();
        ASSERT_EQ(withFocus.size(), withoutFocus.size());
        int outside = 0, inside = 0;
        for (int y = 0; y < withFocus.height(); ++y)
            for (int x = 0; x < withFocus.width(); ++x)
                if (withFocus.pixel(x, y) != withoutFocus.pixel(x, y)) ++(current.contains(x, y) ? inside : outside);
        EXPECT_GT(inside, 0);   // the focus shows on the item
        EXPECT_EQ(outside, 0);  // and nowhere else
        painted.regions.clear();
        list->setFocus();
        listPainted("the focus came back");
        onlyTheItemPainted("the focus back");
        EXPECT_EQ(list->grab().toImage(), withFocus);
    });
}

// The buttons fill their own background, so that a press or a greying
// repaints the button alone and not the window and the group box behind it:
// the picture must be what the window behind would have painted, in every
// state a button shows.
TEST_F(Desktop, ButtonsLookAsTheyWouldOverTheWindowBehindThem) {
    test::WithWindow(dlg, [&] {
        const auto buttons = host()->findChildren<QPushButton*>();
        ASSERT_GE(buttons.size(), 4);
        const auto picture = [&] { return host()->grab().toImage(); };
        const auto overTheWindow = [&] {
            for (QPushButton* b : buttons) b->setAutoFillBackground(false);
            QImage image = picture();
            for (QPushButton* b : buttons) b->setAutoFillBackground(true);
            return image;
        };
        for (QPushButton* b : buttons) {
            EXPECT_TRUE(b->autoFillBackground()) << b->objectName().toStdString();
            for (int state = 0; state < 4; ++state) {
                b->setDown(state == 1);
                b->setEnabled(state != 2);
                if (state == 3) b->setFocus();
                EXPECT_EQ(picture(), overTheWindow()) << b->objectName().toStdString() << " state " << state;
                b->setDown(false);
                b->setEnabled(true);
            }
        }
    });
}

// A button keeps the pictures of the looks it has had and paints a look
// again as its picture: the same pixels as the style draws, in every look,
// the first time (when the picture is made) and the next (when it is used).
TEST_F(Desktop, ButtonsPaintTheLooksTheyHadAsTheStyleDrawsThem) {
    test::WithWindow(dlg, [&] {
        activate();
        const auto buttons = host()->findChildren<QPushButton*>();
        ASSERT_GE(buttons.size(), 4);
        const auto styleDrawn = [&](QPushButton* b) {
            PushButton::setKeepsPictures(false);
            QImage image = b->grab().toImage();
            PushButton::setKeepsPictures(true);
            return image;
        };
        for (QPushButton* b : buttons) {
            for (int look = 0; look < 5; ++look) {
                b->setDown(look == 1);
                b->setEnabled(look != 2);
                if (look == 3) b->setFocus();
                b->setDefault(look == 4);
                const QImage style = styleDrawn(b);
                EXPECT_EQ(b->grab().toImage(), style) << b->objectName().toStdString() << " look " << look << ", made";
                EXPECT_EQ(b->grab().toImage(), style) << b->objectName().toStdString() << " look " << look << ", kept";
            }
            b->setDown(false);
            b->setEnabled(true);
            b->setDefault(false);
        }
        // Another style, the font and the palette as they were: the pictures
        // of the looks before are not used again.
        const std::unique_ptr<QStyle> other(QStyleFactory::create(QStringLiteral("Windows")));
        ASSERT_TRUE(other);
        QPushButton* b = buttons.front();
        const QImage before = b->grab().toImage();
        b->setStyle(other.get());
        const QImage style = styleDrawn(b);
        EXPECT_NE(style, before);
        EXPECT_EQ(b->grab().toImage(), style);
        b->setStyle(nullptr);
        EXPECT_EQ(b->grab().toImage(), before);
    });
}

// Qt paints a released button at once, before its command runs; here the
// release is painted once, after the command, with what the command changed
// (and a release that clicks nothing is painted too).
TEST_F(Desktop, AReleasedButtonIsPaintedOnceAfterItsCommand) {
    test::WithWindow(dlg, [&] {
        activate();
        QAbstractButton* b = button(IDC_ANALYZE);  // with no file open, a command that does nothing
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        b->installEventFilter(&counter);
        QCoreApplication::processEvents();
        int atCommand = -1;
        bool downAtCommand = true;
        const auto connection = QObject::connect(b, &QAbstractButton::clicked, [&] {
            atCommand = counter.paints;
            downAtCommand = b->isDown();
        });
        const QPoint middle = b->rect().center();
        QTest::mousePress(b, Qt::LeftButton, {}, middle);
        const int pressed = counter.paints;
        EXPECT_GE(pressed, 1);  // the press is painted at once
        QTest::mouseRelease(b, Qt::LeftButton, {}, middle);
        EXPECT_EQ(atCommand, pressed);  // no paint between the release and the command
        EXPECT_FALSE(downAtCommand);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, pressed + 1);
        QObject::disconnect(connection);

        // Pressed, then released away from the button: it clicks nothing and
        // is painted up again.
        QTest::mousePress(b, Qt::LeftButton, {}, middle);
        const int again = counter.paints;
        QTest::mouseMove(b, QPoint(-20, -20));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-20, -20));
        QCoreApplication::processEvents();
        EXPECT_FALSE(b->isDown());
        EXPECT_GT(counter.paints, again);
        EXPECT_TRUE(b->updatesEnabled());
    });
}

TEST_F(Desktop, TheWindowIconComesInEverySizeADesktopAsksFor) {
    test::WithWindow(dlg, [&] {
        const QList<QSize> sizes = host()->windowIcon().availableSizes();
        for (const int size : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // The large ones are the 32 x 32 picture, each of its pixels a square.
        const QImage small = RenderIcon(dlg.GetIcon(TRUE), 32);
        const QImage large = host()->windowIcon().pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(large.size(), QSize(256, 256));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_EQ(large.pixel(x * 8 + 4, y * 8 + 4), small.pixel(x, y)) << x << "," << y;
    });
}

}  // namespace
