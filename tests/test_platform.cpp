// The window layer: texts, the list's view, file dialogs and message boxes,
// paints held back and logged, message maps, dialog units.  (The row store
// and the files have tests of their own, without Qt.)

#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/text/Cp932.h"
#include "platform/text/TipText.h"
#include "platform/win/DialogBuilder.h"
#include "platform/eventlist/ListModel.h"
#include "platform/win/Platform.h"
#include "platform/eventlist/ReportView.h"
#include "platform/tuning/PaintLog.h"
#include "platform/tuning/QuietChange.h"
#include "platform/tuning/UpdatesHold.h"
#include "platform/win/MessageBoxDetail.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(Cp932, DecodesAndNeverFails) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"ASCII", "FF2F00:End of Track", "FF2F00:End of Track"},
        {"half-width katakana", "\xc9\xb0\xc4on", "ﾉｰﾄon"},
        {"kanji with 5C second byte", "\x95\xaa\x89\xf0\x94\x5c", "分解能"},
        {"lone lead byte at the end", "ab\x82", "ab‹82›"},
        {"undefined single bytes", "\x80\xa0\xfd", "‹80›‹A0›‹FD›"},
        {"lead byte before a non-trail byte", "\x82\x0a", "‹82›\n"},
        {"user-defined area", "\xf0\x40x", "‹F0›@x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932ToUnicode(c.bytes), QString::fromUtf8(c.utf8));
    }
    EXPECT_EQ(UnicodeToCp932(QString::fromUtf8("分解能é")), std::string("\x95\xaa\x89\xf0\x94\x5c?"));
    // Every byte pair decodes without trouble.
    std::string all;
    for (int b = 0; b < 256; ++b)
        for (int c = 1; c < 256; ++c) all += {static_cast<char>(b), static_cast<char>(c)};
    EXPECT_FALSE(Cp932ToUnicode(all).isEmpty());
}

// A tooltip's lines wrap between words at their length, never inside a
// label, and are cut only where a word is longer than a line.
TEST(TipText, WrapsBetweenWordsNeverInsideALabel) {
    const auto lines = [](const QString& text, int length, TipLabels labels = TipLabels::None) {
        QString tip = TipText(text, length, labels);
        const QString head = QStringLiteral("<p style=\"white-space:pre\">");
        EXPECT_TRUE(tip.startsWith(head) && tip.endsWith(QStringLiteral("</p>"))) << tip.toStdString();
        return tip.mid(head.size(), tip.size() - head.size() - 4).split(QStringLiteral("<br>"));
    };
    const QString kana = QString::fromUtf8("ピアノとストリングスのための小品");  // 16 characters, a break between any two
    struct Case {
        const char* what;
        QString text;
        int length;
        TipLabels labels;
        QStringList lines;
    } const cases[] = {
        {"short lines stay", "a\nbc", 8, TipLabels::None, {"a", "bc"}},
        {"between words", "one two three four", 9, TipLabels::None, {"one two", "three", "four"}},
        {"a word longer than a line is cut", "0123456789ABCDEF", 6, TipLabels::None, {"012345", "6789AB", "CDEF"}},
        {"markup is text", "<b>x</b>", 20, TipLabels::None, {"&lt;b&gt;x&lt;/b&gt;"}},
        {"a label stays whole", QString::fromUtf8("名前: ") + kana, 10, TipLabels::Leading,
         {QString::fromUtf8("名前: ピアノとスト"), QString::fromUtf8("リングスのための小品")}},
        {"unlabelled Japanese breaks anywhere", QString::fromUtf8("名前前前前"), 1, TipLabels::None,
         {QString::fromUtf8("名"), QString::fromUtf8("前"), QString::fromUtf8("前"), QString::fromUtf8("前"),
          QString::fromUtf8("前")}},
        {"a label and a long word: the word is cut", "Name: ABCDEFGHIJKL", 10, TipLabels::Leading,
         {"Name: ABCD", "EFGHIJKL"}},
        {"a label and words", "Name: Bob van der Berg", 12, TipLabels::Leading, {"Name: Bob", "van der Berg"}},
        {"no surrogate pair is split", QString::fromUtf8("ab😀😀"), 3, TipLabels::None,
         {"ab", QString::fromUtf8("😀"), QString::fromUtf8("😀")}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.text, c.length, c.labels), c.lines) << c.what;
}

TEST(FileDialogFilter, ParsesPairsAndPatterns) {
    using Filters = std::vector<CFileDialog::Filter>;
    EXPECT_EQ(CFileDialog::ParseFilter("A (*.X;*.Y)|*.X;*.Y|All|*.*||"), (Filters{{"A (*.X;*.Y)", "*.X;*.Y"}, {"All", "*.*"}}));
    EXPECT_EQ(CFileDialog::ParseFilter("Only|*.a|"), (Filters{{"Only", "*.a"}}));
    EXPECT_EQ(CFileDialog::ParseFilter(nullptr), Filters{});
    // Code page 932 texts: the trail byte of ポ (83 7C) is the byte of '|'.
    const std::string port = test::Sjis("ポート"), all = test::Sjis("すべてのﾌｧｲﾙ (*.*)");
    EXPECT_EQ(CFileDialog::ParseFilter((port + "|*.P|" + all + "|*.*||").c_str()),
              (Filters{{port, "*.P"}, {all, "*.*"}}));
    EXPECT_EQ(CFileDialog::SplitPatterns("*.RMI;*.MID"), (std::vector<std::string>{"*.RMI", "*.MID"}));
    EXPECT_EQ(CFileDialog::SplitPatterns("*.*"), (std::vector<std::string>{"*.*"}));
}

// Qt's dialog gets each filter in the form it takes, "TEXT (PATTERN ...)",
// and shows the text alone; a pattern Qt's form can't carry (a blank,
// anything outside ASCII) is left out, and a filter left with none matches
// every file.  (tests/test_loading.cpp checks which files the patterns match.)
TEST(FileDialogFilter, ShowsItsOwnTextAndGivesQtItsOwnPatterns) {
    const std::string filter = test::Sjis("MIDIﾌｧｲﾙ(*.RMI;*.MID)|*.RMI;*.MID|すべてのﾌｧｲﾙ (*.*)|*.*|ﾃｷｽﾄ|*.ﾃｷｽﾄ;a b||");
    CFileDialog cfd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter.c_str());
    QFileDialog dialog;
    cfd.Configure(dialog);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("MIDIﾌｧｲﾙ(*.RMI;*.MID) (*.RMI *.MID)"),
                                                 QStringLiteral("すべてのﾌｧｲﾙ (*.*) (*.*)"), QStringLiteral("ﾃｷｽﾄ (*)")}));
    // What the dialog shows in its box of file types.
    QStringList shown;
    for (const QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->count() == 3)
            for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("MIDIﾌｧｲﾙ(*.RMI;*.MID)"), QStringLiteral("すべてのﾌｧｲﾙ (*.*)"),
                                  QStringLiteral("ﾃｷｽﾄ")}));
}

// The file type the user chose in Qt's dialog is told by its place in the
// filter, from 1, as the classic dialog counts them; a dialog left at its
// default tells the first.
TEST(FileDialogFilter, TellsWhichFileTypeWasChosen) {
    auto& seams = hooks::testing::TheSeams();
    seams.active = false;
    const std::string filter = test::Sjis("TXTﾌｧｲﾙ(*.TXT)|*.TXT|テキスト UTF-8 (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*||");
    test::TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "listing.txt").string());
    for (const int chosen : {0, 2, 3}) {
        SCOPED_TRACE(chosen);
        // As the user does it in the dialog, from inside its own loop: picks
        // the type in its box of file types, types the name in its name box
        // and presses its Save button.  (QFileDialog::selectFile leaves alone
        // a name box that has the focus, as it has once the dialog is active.)
        test::ModalAnswers answers([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog) return false;
            if (chosen > 0)
                for (QComboBox* box : dialog->findChildren<QComboBox*>())
                    if (box->count() == 3) box->setCurrentIndex(chosen - 1);
            QList<QLineEdit*> names;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->isVisible()) names << edit;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            EXPECT_EQ(names.size(), 1) << "Qt's dialog has one name box";
            EXPECT_NE(save, nullptr) << "Qt's dialog has a Save button";
            if (names.size() != 1 || !save) return true;  // closed at the deadline
            names.front()->setText(path);
            save->click();
            return true;
        });
        CFileDialog cfd(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, filter.c_str());
        ASSERT_EQ(cfd.DoModal(), IDOK);
        EXPECT_EQ(answers.answered(), 1);
        EXPECT_EQ(cfd.GetFilterIndex(), static_cast<DWORD>(chosen > 0 ? chosen : 1));
        EXPECT_EQ(std::string(cfd.GetPathName()), path.toStdString());
    }
    CFileDialog::DeleteHiddenDialogs();
    seams.active = true;
}

// The view learns of appended rows in one batch when events are handled.
TEST(ListCtrl, TellsTheViewInBatches) {
    ReportView view;
    CListCtrl list;
    list.Attach(&view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<char*>("A");
    col.cx = 50;
    list.InsertColumn(0, &col);
    col.fmt = LVCFMT_RIGHT;
    col.pszText = const_cast<char*>("B");
    list.InsertColumn(1, &col);
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);

    LV_ITEM item;
    item.mask = LVIF_TEXT;
    char text[16];
    for (int r = 0; r < 1000; ++r) {
        item.iItem = r;
        item.iSubItem = 0;
        std::snprintf(text, sizeof text, "%d", r);
        item.pszText = text;
        ASSERT_EQ(list.InsertItem(&item), r);
        item.iSubItem = 1;
        item.pszText = const_cast<char*>("\x83\x65");  // テ
        ASSERT_TRUE(list.SetItem(&item));
    }
    EXPECT_EQ(list.GetItemCount(), 1000);
    EXPECT_EQ(view.model()->rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(view.model()->index(999, 0).data().toString(), QStringLiteral("999"));
    EXPECT_EQ(view.model()->index(5, 1).data().toString(), QString::fromUtf8("テ"));
    EXPECT_EQ(list.GetItemText(42, 0), CString("42"));
    EXPECT_EQ(view.model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    // Setting a shown cell updates the view; out-of-range items are refused.
    item.iItem = 3;
    item.iSubItem = 0;
    item.pszText = const_cast<char*>("x");
    list.SetItem(&item);
    EXPECT_EQ(view.model()->index(3, 0).data().toString(), QStringLiteral("x"));
    item.iItem = 1000;
    EXPECT_FALSE(list.SetItem(&item));
    item.iItem = 0;
    item.iSubItem = 2;
    EXPECT_FALSE(list.SetItem(&item));

    list.DeleteAllItems();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.Detach();
}

// The list's view over a million rows: the scroll range counts rows, keys
// and clicks move and select the current row, and a paint asks only for the
// cells of the rows it shows.
TEST(ReportView, ShowsScrollsAndSelectsAMillionRows) {
    ReportView view;
    CListCtrl list;
    list.Attach(&view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 70;
    col.pszText = const_cast<char*>("A");
    list.InsertColumn(0, &col);
    col.pszText = const_cast<char*>("B");
    list.InsertColumn(1, &col);
    constexpr int kRows = 1000000;
    for (int r = 0; r < kRows; ++r) list.AppendRow({std::to_string(r), "x"});
    list.Flush();
    view.resize(200, 200);
    view.show();
    QCoreApplication::processEvents();
    auto* model = qobject_cast<ListModel*>(view.model());
    ASSERT_NE(model, nullptr);
    const int shown = view.viewport()->height() / view.rowHeight();
    ASSERT_GT(shown, 3);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), kRows - shown);
    // The last column takes the width the others leave.
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 70);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), view.viewport()->width() - 70);
    EXPECT_EQ(view.horizontalHeader()->geometry().bottom() + 1, view.viewport()->geometry().top());

    const auto rowAt = [&](int visibleRow) {
        return view.indexAt(QPoint(5, visibleRow * view.rowHeight() + view.rowHeight() / 2));
    };
    const auto selected = [&] {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentIndex().row(), kRows - 1);
    EXPECT_EQ(selected(), kRows - 1);
    EXPECT_EQ(view.firstVisibleRow(), kRows - shown);
    EXPECT_EQ(rowAt(shown - 1).data().toString(), QString::number(kRows - 1));

    const size_t asked = model->dataRequests();
    view.viewport()->repaint();
    EXPECT_GT(model->dataRequests(), asked);
    EXPECT_LE(model->dataRequests() - asked, static_cast<size_t>(2 * (shown + 1)));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 2 * view.rowHeight() + 1));
    EXPECT_EQ(selected(), kRows - shown + 2);
    EXPECT_EQ(view.visualRect(view.currentIndex()).top(), 2 * view.rowHeight());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(selected(), kRows - shown + 1);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(selected(), kRows - 2 * shown + 1);
    EXPECT_EQ(view.firstVisibleRow(), kRows - 2 * shown + 1);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(view.firstVisibleRow(), 0);
    // The last column reaches the list's right edge.
    EXPECT_EQ(view.indexAt(QPoint(view.viewport()->width() - 1, 5)).column(), 1);

    // Emptied, the list has nothing to scroll or paint.
    list.DeleteAllItems();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(rowAt(0).isValid());
    view.viewport()->repaint();
    list.Detach();
}

// The view lays its scroll bars out itself: the vertical bar comes when the
// rows outgrow the viewport and goes when the list is emptied, the viewport
// and the header follow, and emptying and refilling the list within one pass
// paints the rows and nothing else (neither bar, nor the header).
TEST(ReportView, ScrollBarComesAndGoesWithTheRows) {
    QWidget window;
    auto* view = new ReportView(&window);
    CListCtrl list;
    list.Attach(view);
    LV_COLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 90;
    col.pszText = const_cast<char*>("A");
    list.InsertColumn(0, &col);
    view->setGeometry(0, 0, 200, 150);
    window.resize(200, 150);
    window.show();
    ASSERT_TRUE(test::Exposed(&window));
    // A Qt whose scroll areas ask for their bars' layout some other way
    // paints the bars and the window behind them after every listing.
    EXPECT_TRUE(view->laysOutScrollBars()) << "Qt's own layout of the scroll bars could not be taken over";
    QScrollBar* bar = view->verticalScrollBar();
    const auto fill = [&](int rows) {
        list.DeleteAllItems();
        for (int r = 0; r < rows; ++r) list.AppendRow({std::to_string(r)});
        list.Flush();
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const auto laidOut = [&] {
        EXPECT_EQ(view->horizontalHeader()->geometry().bottom() + 1, view->viewport()->geometry().top());
        EXPECT_EQ(view->horizontalHeader()->width(), view->viewport()->width());
    };
    fill(3);
    settle();
    EXPECT_FALSE(bar->isVisible());
    laidOut();
    const int wide = view->viewport()->width();
    fill(100);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LT(view->viewport()->width(), wide);
    EXPECT_EQ(bar->maximum(), 100 - view->viewport()->height() / view->rowHeight());
    laidOut();

    struct Paints : QObject {
        std::map<QObject*, int> of;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++of[o];
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    fill(100);
    settle();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paints.of[view->viewport()], 1);
    EXPECT_EQ(paints.of[bar], 0);
    EXPECT_EQ(paints.of[view->horizontalHeader()->viewport()], 0);

    fill(0);
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(view->viewport()->width(), wide);
    laidOut();
    list.Detach();
}

// Lets the event loop run until what was asked for is painted.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Counts the paints of every widget while it lives.
struct PaintCount : QObject {
    std::map<QObject*, int> of;
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++of[o];
        return false;
    }
};

// Both holds keep a widget from painting, update() and repaint() included.
// When it ends, Qt's own hold (setUpdatesEnabled) paints the widget and its
// children again; the other paints nothing.  A widget already held is left
// to the hold that came first.
TEST(UpdatesHold, HoldsPaintsBackAndPaintsAfterOnlyWhenAsked) {
    QWidget window;
    auto* child = new QWidget(&window);
    child->setGeometry(0, 0, 50, 50);
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(test::Exposed(&window));
    QCoreApplication::processEvents();
    {
        PaintCount paints;
        {
            platform::UpdatesHold hold(child, platform::UpdatesHold::NoUpdateAfter);
            EXPECT_FALSE(child->updatesEnabled());
            child->update();
            child->repaint();
            QCoreApplication::processEvents();
            EXPECT_EQ(paints.of[child], 0);
        }
        EXPECT_TRUE(child->updatesEnabled());
        settle();
        EXPECT_EQ(paints.of[child], 0);
    }
    {
        PaintCount paints;
        {
            platform::UpdatesHold hold(&window);
            EXPECT_FALSE(child->updatesEnabled());
            child->repaint();
            window.repaint();
            QCoreApplication::processEvents();
            EXPECT_EQ(paints.of[child] + paints.of[&window], 0);
        }
        EXPECT_TRUE(child->updatesEnabled());
        settle();
        EXPECT_GE(paints.of[&window], 1);
        EXPECT_GE(paints.of[child], 1);
    }
    {
        platform::UpdatesHold first(child, platform::UpdatesHold::NoUpdateAfter);
        { platform::UpdatesHold second(child); }
        EXPECT_FALSE(child->updatesEnabled());
    }
    EXPECT_TRUE(child->updatesEnabled());
    auto* gone = new QWidget(&window);
    platform::UpdatesHold held(gone);
    delete gone;
    held.end();
}

// A control changed quietly is painted once at the next pass if its picture
// changed, and not at all if it ended as it began, also when its change
// changes many other controls quietly and so grows the table of their
// states under it (each group here grows it past the next size at which it
// is laid out anew).
TEST(QuietChange, PaintsAControlOnceIfItsPictureChanged) {
    QWidget window;
    window.resize(400, 150);
    std::vector<std::vector<QWidget*>> groups;
    int made = 0;
    for (const int size : {70, 70, 140, 280, 560, 1120}) {
        groups.emplace_back();
        for (int i = 0; i < size; ++i, ++made) {
            groups.back().push_back(new QWidget(&window));
            groups.back().back()->setGeometry(made % 80 * 5, made / 80 * 5, 4, 4);
        }
    }
    window.show();
    ASSERT_TRUE(test::Exposed(&window));
    settle();
    const auto enabled = [](const QWidget* w) -> platform::ShownState { return {w->isEnabled()}; };
    PaintCount paints;
    for (const std::vector<QWidget*>& controls : groups) {
        QWidget* first = controls.front();
        platform::ChangeQuietly(first, [&] {
            first->setEnabled(false);
            for (size_t i = 1; i < controls.size(); ++i) {
                QWidget* other = controls[i];
                platform::ChangeQuietly(other, [&] {
                    other->setEnabled(false);
                    if (i % 2 == 0) other->setEnabled(true);  // ends as it began
                }, enabled);
            }
            first->repaint();
        }, enabled);
    }
    for (const auto& [w, n] : paints.of) EXPECT_EQ(n, 0);
    settle();
    for (const std::vector<QWidget*>& controls : groups)
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(paints.of[controls[i]], i % 2 == 0 && i > 0 ? 0 : 1) << controls.size() << " " << i;
}

// The paint log that bench/window-bench reads: nothing without its
// variable; with it, a line for every paint of a widget (its class and its
// parent's) and for every key and mouse button that reaches a window.
TEST(PaintLog, WritesALineForEveryPaintAndInputOfAWindow) {
    test::TempDir dir;
    const std::string path = (dir.path() / "paints.log").string();
    unsetenv("TARVOK_PAINT_LOG");
    EXPECT_EQ(platform::StartPaintLogIfAsked(), nullptr);
    setenv("TARVOK_PAINT_LOG", path.c_str(), 1);
    {
        auto log = platform::StartPaintLogIfAsked();
        ASSERT_NE(log, nullptr);
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("b"), &window);
        window.resize(100, 50);
        window.show();
        ASSERT_TRUE(test::Exposed(&window));
        button->repaint();
        QTest::keyClick(window.windowHandle(), Qt::Key_A);
    }
    unsetenv("TARVOK_PAINT_LOG");
    std::ifstream in(path);
    std::map<std::string, int> seen;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long long ns = 0;
        std::string what, of;
        words >> ns >> what >> of;
        EXPECT_GT(ns, 0) << line;
        ++seen[what + " " + of];
    }
    EXPECT_GE(seen["QPushButton QWidget"], 1);
    EXPECT_GE(seen["QWidget -"], 1);
    EXPECT_EQ(seen["@keypress QWidgetWindow"], 1);
    EXPECT_EQ(seen["@keyrelease QWidgetWindow"], 1);
}

// A focused control disabled and enabled again keeps its window's focus, as
// in the classic API (Qt would pass it on to the next control); one that
// another control took the focus from meanwhile doesn't take it back.
TEST(Window, DisabledControlKeepsTheFocus) {
    QWidget window;
    auto* first = new QPushButton("1", &window);
    auto* second = new QPushButton("2", &window);
    second->move(0, 40);
    window.show();
    ASSERT_TRUE(test::Activate(&window));
    CWnd button;
    button.Attach(first);
    first->setFocus();
    button.EnableWindow(FALSE);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), second);
    button.EnableWindow(TRUE);
    EXPECT_EQ(QApplication::focusWidget(), first);

    button.EnableWindow(FALSE);
    second->setFocus();
    button.EnableWindow(TRUE);
    EXPECT_EQ(QApplication::focusWidget(), second);
    button.Detach();
}

// A message about a file shows its fixed text, and under it the file's path
// and the reason, as plain text on lines of their own.
TEST(MessageBoxes, FileMessagesSayWhichFileAndWhy) {
    auto& seams = hooks::testing::TheSeams();
    seams.active = false;
    QString text, detail;
    bool plain = false;
    {
        test::ModalAnswers answers([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box) return false;
            text = box->text();
            detail = box->informativeText();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == detail) plain = label->textFormat() == Qt::PlainText && !label->wordWrap();
            box->accept();
            return true;
        });
        AfxFileMessageBox(test::Sjis("出力ファイルが開けません").c_str(), "/tmp/<b>曲</b>.txt",
                          test::Sjis("許可がありません").c_str());
        EXPECT_EQ(answers.answered(), 1);
    }
    seams.active = true;
    EXPECT_EQ(text, QStringLiteral("出力ファイルが開けません"));
    EXPECT_EQ(detail, QStringLiteral("/tmp/<b>曲</b>.txt\n許可がありません"));
    EXPECT_TRUE(plain);
}

// The box's informative text is shown by a label of its own that can be
// made plain text: where Qt shows it some other way, the lines under a
// message guess at markup and wrap inside a path.
TEST(MessageBoxes, TheInformativeTextIsShownByALabelThatCanBeMadePlain) {
    QMessageBox box;
    box.setText(QStringLiteral("text"));
    EXPECT_TRUE(SetPlainInformativeText(box, QStringLiteral("/a/<i>b</i>\nreason")));
    EXPECT_EQ(box.informativeText(), QStringLiteral("/a/<i>b</i>\nreason"));
    // The same as the box's own text: the box's own label stays as it was.
    EXPECT_TRUE(SetPlainInformativeText(box, QStringLiteral("text")));
    int plain = 0, asBefore = 0;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("text")) ++(label->textFormat() == Qt::PlainText ? plain : asBefore);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(asBefore, 1);
}

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
    struct Case {
        DialogBaseUnits units;
        int x, y, w, h;
        QRect expected;
    };
    const Case cases[] = {
        {{6, 12}, 51, 31, 212, 13, QRect(77, 47, 318, 20)},  // 51*6/4=76.5 -> 77; 31*12/8=46.5 -> 47
        {{8, 16}, 315, 211, 4, 8, QRect(630, 422, 8, 16)},
        {{7, 15}, 0, 0, 1, 1, QRect(0, 0, 2, 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(DialogUnitsToPixels(c.x, c.y, c.w, c.h, c.units), c.expected);
}

// Message maps: a handler of the class, then of its base, then the default.
class MapWnd : public CWnd {
public:
    std::vector<std::string> calls;
    void OnFirst() { calls.push_back("first"); }
    void OnOutOfMemory() { throw std::bad_alloc(); }
    void OnDestroy() {
        calls.push_back("destroy");
        Default();
    }
    LRESULT DefWindowProc(UINT message, WPARAM, LPARAM) override {
        calls.push_back("default " + std::to_string(message));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MapWnd, CWnd)
ON_BN_CLICKED(7, OnFirst)
ON_BN_CLICKED(9, OnOutOfMemory)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(MessageMap, RoutesToHandlersThenDefault) {
    MapWnd w;
    w.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED));  // no handler, no application
    w.SendMessage(WM_DESTROY);
    w.SendMessage(WM_PAINT);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"first", "default 273", "destroy", "default 2", "default 15"}));
}

// A handler that runs out of memory doesn't take the program with it: the
// message says so, and the window goes on.
TEST(MessageMap, OutOfMemoryInAHandlerIsToldAndGoesNoFurther) {
    hooks::testing::UseSeams();
    MapWnd w;
    w.SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED));
    EXPECT_EQ(hooks::testing::TheSeams().messageBoxes, std::vector<std::string>{test::Sjis("メモリの確保に失敗")});
    w.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    EXPECT_EQ(w.calls, std::vector<std::string>{"first"});
    hooks::testing::TheSeams() = {};
}

}  // namespace
