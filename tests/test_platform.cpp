// The window layer: texts, list rows and their view, files, message maps,
// dialog units.

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <thread>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/text/Cp932.h"
#include "platform/win/DialogBuilder.h"
#include "hooks/FailurePoints.h"
#include "files/LineBatches.h"
#include "platform/eventlist/ListModel.h"
#include "platform/win/Platform.h"
#include "platform/eventlist/ReportView.h"
#include "platform/tuning/PaintLog.h"
#include "platform/tuning/QuietChange.h"
#include "platform/tuning/UpdatesHold.h"
#include "platform/win/MessageBoxDetail.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"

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
    for (const int chosen : {0, 2, 3}) {
        SCOPED_TRACE(chosen);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            // As the user picks it in the dialog's box of file types.
            if (chosen > 0)
                for (QComboBox* box : dialog->findChildren<QComboBox*>())
                    if (box->count() == 3) box->setCurrentIndex(chosen - 1);
            dialog->selectFile(QString::fromStdString((dir.path() / "listing.txt").string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);  // the dialog's own OK
        });
        poll.start(5);
        CFileDialog cfd(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, filter.c_str());
        ASSERT_EQ(cfd.DoModal(), IDOK);
        EXPECT_EQ(cfd.GetFilterIndex(), static_cast<DWORD>(chosen > 0 ? chosen : 1));
        EXPECT_EQ(std::string(cfd.GetPathName()), (dir.path() / "listing.txt").string());
    }
    CFileDialog::DeleteHiddenDialogs();
    seams.active = true;
}

TEST(ListStore, KeepsEveryTextWhole) {
    ListStore store;
    store.setColumnCount(4);
    const std::string longText(100000, 'x');
    const std::string blockFiller(5000, 'y');
    for (int r = 0; r < 3000; ++r) {
        ASSERT_EQ(store.insertRow(r), r);
        store.setCell(r, 0, std::to_string(r));
        store.setCell(r, 1, "9nntve:\xc9\xb0\xc4on");  // repeats: stored once
        store.setCell(r, 2, r % 1000 == 7 ? std::string_view(longText) : std::string_view(blockFiller).substr(0, static_cast<size_t>(r)));
    }
    for (int r = 0; r < 3000; ++r) {
        ASSERT_EQ(store.cell(r, 0), std::to_string(r));
        ASSERT_EQ(store.cell(r, 1), "9nntve:\xc9\xb0\xc4on");
        ASSERT_EQ(store.cell(r, 2), r % 1000 == 7 ? std::string_view(longText) : std::string_view(blockFiller).substr(0, static_cast<size_t>(r)));
        ASSERT_EQ(store.cell(r, 3), "");
    }
    // Out of range reads are empty, writes ignored.
    EXPECT_EQ(store.cell(3000, 0), "");
    EXPECT_EQ(store.cell(0, 4), "");
    EXPECT_EQ(store.cell(-1, 0), "");
    store.setCell(5000, 0, "z");
    // A row inserted in front moves the others down.
    store.insertRow(0);
    store.setCell(0, 0, "first");
    EXPECT_EQ(store.cell(0, 0), "first");
    EXPECT_EQ(store.cell(1, 0), "0");
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
}

// An allocation that fails while a row is appended (memory running out in
// the middle of a listing) leaves the rows as they were: no row with cells
// that were never stored, and the next rows go where they belong.
TEST(ListStore, ARowThatCannotBeStoredIsNotCounted) {
    const std::string big(5000, 'b');  // each text needs a block of its own
    for (const int start : {0, 4095, 4096, 100}) {
        SCOPED_TRACE(start);
        ListStore store;
        store.setColumnCount(4);
        for (int r = 0; r < start; ++r) store.appendRow({std::to_string(r), "x", "y", "z"});
        // Refused at the first allocation the row asks for, then the second,
        // and so on, until it is stored whole.
        for (int granted = 0;; ++granted) {
            ASSERT_LT(granted, 8);
            hooks::testing::g_allocationsBeforeFailure = granted;
            bool stored = true;
            try {
                store.appendRow({std::to_string(start), big + "1", big + "2", big + "3"});
            } catch (const std::bad_alloc&) {
                stored = false;
            }
            hooks::testing::g_allocationsBeforeFailure = -1;
            if (stored) break;
            EXPECT_EQ(store.rowCount(), start) << granted;
        }
        store.appendRow({"next", "a", "b", "c"});
        ASSERT_EQ(store.rowCount(), start + 2);
        EXPECT_EQ(store.cell(start, 0), std::to_string(start));
        EXPECT_EQ(store.cell(start, 3), big + "3");
        EXPECT_EQ(store.cell(start + 1, 0), "next");
        if (start > 0) {
            EXPECT_EQ(store.cell(start - 1, 0), std::to_string(start - 1));
        }
    }
}

// Rows appended whole keep texts that differ from the cell above, or from a
// text seen before, in one byte only: at every place, for every length the
// store dedups and around it, also after the store was emptied.
TEST(ListStore, AppendedRowsKeepNearlyEqualTexts) {
    ListStore store;
    store.setColumnCount(3);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::array<std::string, 3>> rows;
        for (size_t n = 0; n <= 40; ++n) {
            const std::string base(n, 'a');
            for (size_t at = 0; at < n; ++at) {
                std::string changed = base;
                changed[at] = 'b';
                rows.push_back({base, changed, std::to_string(n)});
                rows.push_back({changed, base, std::to_string(at)});
                rows.push_back({changed, changed, base});
            }
            rows.push_back({base, base, base});
        }
        for (const auto& r : rows) store.appendRow({r[0], r[1], r[2]});
        store.appendRow({"only one"});
        store.appendRow({"one", "two", "three", "four"});
        ASSERT_EQ(store.rowCount(), static_cast<int>(rows.size()) + 2);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(store.cell(static_cast<int>(i), c), rows[i][static_cast<size_t>(c)]) << i;
        const int last = store.rowCount() - 1;
        EXPECT_EQ(store.cell(last - 1, 0), "only one");
        EXPECT_EQ(store.cell(last - 1, 1), "");
        EXPECT_EQ(store.cell(last, 2), "three");
        store.clear();
    }
}

// A list that grows past a few pages gets its memory made ready ahead on a
// thread of its own: the rows are the same, also when it is emptied and
// filled again, with another number of columns, and once more after that.
TEST(ListStore, KeepsTheRowsOfALargeList) {
    ListStore store;
    for (const int columns : {4, 2, 4}) {
        store.setColumnCount(columns);
        constexpr int kRows = 150000;  // dozens of pages, hundreds of arena texts per block
        const auto text = [](int row, int column) {
            return std::to_string(row * 7 + column) + (row % 3 ? "" : "-a longer text of the arena");
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (int r = 0; r < kRows; ++r) store.appendRow({text(r, 0), text(r, 1), text(r, 2), text(r, 3)});
            ASSERT_EQ(store.rowCount(), kRows);
            for (int r = 0; r < kRows; r += 1 + r % 7)
                for (int c = 0; c < columns; ++c) ASSERT_EQ(store.cell(r, c), text(r, c)) << r << "," << c;
            store.clear();
        }
    }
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
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 70);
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
    // Below the last row and beside the last column there is no cell.
    EXPECT_FALSE(view.indexAt(QPoint(150, 5)).isValid());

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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

class SafeFile : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path(const char* name) const { return (dir.path() / name).string(); }
    bool save(const std::string& target, const char* text) {
        files::SaveFile f;
        if (!f.Open(target.c_str(), files::LineFeeds::kAsCrLf))
            return false;
        f.WriteText(text);
        return f.Close();
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    }
};

// Text mode writes each line feed as CR LF, wherever it stands in the texts
// and however the texts are split; binary mode writes the bytes as they are.
// Texts of every short length, texts of line feeds only, and texts too long
// for the buffer, over enough lines to flush it many times.
TEST_F(SafeFile, WriteTextWritesLineFeedsAsCrLf) {
    std::vector<std::string> texts;
    for (size_t n = 0; n <= 40; ++n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (i * 7 + n) % 26);
        texts.push_back(text);
        if (n > 0) {
            text[n / 2] = '\n';
            texts.push_back(text);
            text[0] = '\n';
            texts.push_back(text);
        }
    }
    texts.push_back("\n\n\n");
    texts.push_back(std::string(300000, '\n'));
    texts.push_back(std::string(150000, 'x') + "\n" + std::string(150000, 'y'));

    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string target = path(text ? "text.txt" : "binary.txt");
        std::string expected;
        const auto add = [&](std::string_view piece) {
            for (const char c : piece) {
                if (text && c == '\n') expected += '\r';
                expected += c;
            }
        };
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), text ? files::LineFeeds::kAsCrLf : files::LineFeeds::kAsTheyAre));
        for (int round = 0; round < 40; ++round) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const std::string& a = texts[i];
                const std::string& b = texts[(i * 13 + static_cast<size_t>(round)) % texts.size()];
                if (round % 2 == 0) {
                    for (const std::string_view piece : {std::string_view(a), std::string_view("  "), std::string_view(b),
                                                         std::string_view("\n")}) {
                        f.WriteText({piece.data(), piece.size()});
                        add(piece);
                    }
                } else {
                    f.WriteText({a.data(), a.size()});
                    add(a);
                }
            }
        }
        ASSERT_TRUE(f.Close());
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), [](BYTE x, char y) { return x == static_cast<BYTE>(y); }));
    }
}

// A line put together from several texts in text mode has every line feed
// as CR LF, wherever it stands: in a text of each length the copy treats
// apart (up to 3, 4 to 7, 8 to 16 and more bytes), at each place in it, in
// the first, a middle or the last text, with or without the "\n" that ends
// the line, which itself is written at once.
TEST(LineBatch, WritesEveryLineFeedAsCrLf) {
    const auto crlf = [](const std::string& s) {
        std::string out;
        for (const char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    for (size_t length = 0; length <= 20; ++length) {
        for (size_t at = 0; at <= length; ++at) {  // at == length: no line feed
            std::string text(length, 'a');
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i);
            if (at < length) text[at] = '\n';
            for (size_t place = 0; place < 3; ++place) {
                for (const bool endsLine : {false, true}) {
                    SCOPED_TRACE(testing::Message() << length << " " << at << " " << place << " " << endsLine);
                    std::string texts[3] = {"12,96", "9nntve", "x"};
                    texts[place] = text;
                    files::LineBatch batch(true);
                    std::string plain = texts[0] + "  " + texts[1] + "  " + texts[2];
                    if (endsLine) {
                        batch.Append({texts[0], "  ", texts[1], "  ", texts[2], "\n"});
                        plain += "\n";
                    } else {
                        batch.Append({texts[0], "  ", texts[1], "  ", texts[2]});
                    }
                    EXPECT_EQ(batch.View(), crlf(plain));
                    files::LineBatch binary(false);
                    binary.Append({texts[0], "  ", texts[1], "  ", texts[2], "\n"});
                    EXPECT_EQ(binary.View(), texts[0] + "  " + texts[1] + "  " + texts[2] + "\n");
                }
            }
        }
    }
    files::LineBatch lone(true);
    lone.Append({"\n"});
    lone.Append({"\n", "\n"});
    lone.Append({});
    EXPECT_EQ(lone.View(), "\r\n\r\n\r\n");
}

// Batches of lines made on several threads reach the file in order, as the
// same lines written one by one would: for no items, for a part of one
// batch, for exactly one, for the most made on the calling thread and the
// fewest handed to threads (15 and 16 batches), and for many batches (more
// than the batches held at once), after text already in the file's buffer.  A batch that can't be
// made is the failure, and the file it was to replace stays as it was.
TEST_F(SafeFile, LineBatchesReachTheFileInOrder) {
    const auto line = [](size_t item) { return std::to_string(item) + (item % 5 == 0 ? "\nx" : "") + "  y\n"; };
    const auto crlf = [](std::string s) {
        for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 2)) s.insert(at, 1, '\r');
        return s;
    };
    const std::string target = path("blocks.txt");
    for (const size_t count : {size_t{0}, size_t{5}, size_t{7}, size_t{105}, size_t{112}, size_t{70000}}) {
        SCOPED_TRACE(count);
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        f.WriteText("head\n");
        EXPECT_FALSE(files::WriteLineBatches(f, true, count, 7, [&](size_t first, size_t end, files::LineBatch& batch) {
                         for (size_t i = first; i < end; ++i) batch.Append({line(i)});
                     }).Failed());
        f.WriteText("tail");
        ASSERT_TRUE(f.Close());
        std::string expected = "head\n";
        for (size_t i = 0; i < count; ++i) expected += line(i);
        expected = crlf(expected + "tail");
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }

    for (const size_t failing : {size_t{0}, size_t{3}, size_t{9999}}) {
        SCOPED_TRACE(failing);
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        const files::FileError failure = files::WriteLineBatches(f, true, 70000, 7, [&](size_t first, size_t, files::LineBatch& batch) {
            if (first / 7 == failing) throw std::bad_alloc();
            batch.Append({"z\n"});
        });
        EXPECT_EQ(failure.systemError, ENOMEM);
        f.Abort();
        const std::vector<BYTE> bytes = test::ReadFile(target);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, 4), "head");
        EXPECT_EQ(entries(), 1u);
    }

    // A device that takes nothing fails the file.
    files::SaveFile full;
    ASSERT_TRUE(full.Open("/dev/full", files::LineFeeds::kAsCrLf));
    // Small batches wait in the file's buffer: the failure may come as late
    // as the close.
    const files::FileError failure =
        files::WriteLineBatches(full, true, 70000, 7, [](size_t, size_t, files::LineBatch& batch) { batch.Append({"z\n"}); });
    EXPECT_TRUE(failure.systemError == ENOSPC || !full.Close());
}

TEST_F(SafeFile, ReplacesOnlyWhenComplete) {
    const std::string target = path("out.txt");
    ASSERT_TRUE(save(target, "a\nb\n"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("61 0d 0a 62 0d 0a"));
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(save(target, "c"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode
    EXPECT_EQ(entries(), 1u);             // no temporary file left behind

    // A write that fails leaves the old file as it was.
    {
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsTheyAre));
        f.WriteText("partial");
        f.Abort();
    }
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    EXPECT_EQ(entries(), 1u);

    // A device is written directly and is never replaced.
    EXPECT_FALSE(save("/dev/full", "x"));
    struct stat dev {};
    ASSERT_EQ(stat("/dev/full", &dev), 0);
    EXPECT_TRUE(S_ISCHR(dev.st_mode));

    // A folder that can't hold the file.
    EXPECT_FALSE(save(path("out.txt/inner.txt"), "x"));
    EXPECT_FALSE(save(path("no/such/folder.txt"), "x"));
}

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// What replaces a file takes over what the old file had: its mode, its owner
// (root may give any; a user keeps their own), and a symbolic link stays a
// link to the file that now has the new text.  A new file gets the mode the
// umask leaves.  No other file stays behind.
TEST_F(SafeFile, ReplacedFileKeepsModeOwnerAndLinks) {
    const std::string target = dir.write("real.txt", test::Hex("6f 6c 64"));
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    if (root) {
        ASSERT_EQ(chown(target.c_str(), owner, group), 0);
    }
    ASSERT_EQ(symlink("real.txt", path("link.txt").c_str()), 0);
    ASSERT_TRUE(save(path("link.txt"), "new\n"));

    struct stat st {};
    ASSERT_EQ(lstat(path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(Text(test::ReadFile(target)), "new\r\n");
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(entries(), 2u);

    const mode_t mask = umask(022);
    ASSERT_TRUE(save(path("fresh.txt"), ""));
    umask(mask);
    ASSERT_EQ(stat(path("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(), 3u);
}

// A file that can't be written, or a name that can't be made, is refused at
// the open, before any text is made, with the system's reason; nothing
// changes.  Nothing waits for a pipe that nobody reads.
TEST_F(SafeFile, RefusedBeforeAnythingChanges) {
    const std::string readOnly = dir.write("read-only.txt", test::Hex("6f 6c 64"));
    chmod(readOnly.c_str(), 0444);
    const std::string plain = dir.write("plain", test::Hex("00"));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string path;
        int error;
        const char* reason;  // UTF-8
        bool asUser = false;  // root may write anything
    };
    const Case cases[] = {
        {"a read-only file", readOnly, EACCES, "許可がありません", true},
        {"a name too long", path("") + std::string(300, 'n') + ".txt", ENAMETOOLONG, "ファイル名が長すぎます"},
        {"a folder", dir.path().string(), EISDIR, "フォルダです"},
        {"a file taken for a folder", plain + "/listing.txt", ENOTDIR, "パスの途中にフォルダでないものがあります"},
        {"a missing folder", path("no/such.txt"), ENOENT, "そのようなファイルやフォルダはありません"},
        {"a pipe nobody reads", path("pipe"), ENXIO, "読み手のいないパイプか、無いデバイスです"},
        // Shift-JIS bytes where the file system's names are UTF-8.
        {"a name not in the system's encoding", path("\x83\x7c.txt"), EILSEQ,
         "ファイル名にこのシステムで表せない文字があります"},
    };
    const size_t before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asUser && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": root writes it anyway\n";
            continue;
        }
        files::SaveFile f;
        files::FileError error;
        EXPECT_FALSE(f.Open(c.path.c_str(), files::LineFeeds::kAsCrLf,
                            &error));
        EXPECT_EQ(error.cause, files::FileError::kSystem);
        EXPECT_EQ(error.systemError, c.error);
        EXPECT_EQ(Cp932ToUnicode(error.Reason()).toStdString(), c.reason);
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(Text(test::ReadFile(readOnly)), "old");
    EXPECT_EQ(Text(test::ReadFile(plain)), std::string(1, '\0'));
}

// A full disk fails the save and leaves the old file whole, and no file of
// the save stays behind.
TEST_F(SafeFile, FullDiskLeavesTheOldFile) {
    test::SmallDisk disk(dir.path() / "disk", 256 * 1024);
    if (disk.path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and mount rights)";
    const std::string target = (disk.path() / "keep.txt").string();
    std::ofstream(target) << "old";
    disk.fill();
    files::SaveFile f;
    ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
    f.WriteText(std::string(100000, 'x').c_str());
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(f.Error().systemError, ENOSPC);
    EXPECT_EQ(Cp932ToUnicode(f.Error().Reason()), QStringLiteral("ディスクに空きがありません"));
    EXPECT_EQ(Text(test::ReadFile(target)), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 2);
}

// A writable file in a folder that takes no new file is written in place,
// keeping the file (its inode, so every link to it), but only once the disk
// has room for the whole new text: on a full disk not a byte of the old
// text changes.
TEST_F(SafeFile, WritesInPlaceOnlyWithRoomForAll) {
    struct Case {
        const char* what;
        std::string old, text;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a shorter text", std::string(5000, 'o'), "new\n", false},
        {"a longer text", "old", std::string(300000, 'n'), false},
        {"a longer text on a full disk", "old", std::string(300000, 'n'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::SmallDisk> disk;
        std::filesystem::path folder = dir.path() / "folder";
        if (c.fullDisk) {
            disk = std::make_unique<test::SmallDisk>(dir.path() / "disk", 256 * 1024);
            if (disk->path().empty()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": no tmpfs can be mounted here\n";
                continue;
            }
            folder = disk->path();
        }
        std::filesystem::create_directories(folder / "locked");
        const std::string target = (folder / "locked" / "keep.txt").string();
        std::ofstream(target) << c.old;
        if (disk) disk->fill();
        struct stat before {};
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        if (!test::LockFolder(folder / "locked", true)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": the folder can't be made read-only here\n";
            continue;
        }
        files::SaveFile f;
        const bool opened =
            f.Open(target.c_str(), files::LineFeeds::kAsTheyAre);
        f.WriteText(c.text.c_str());
        const bool closed = f.Close();
        test::LockFolder(folder / "locked", false);
        ASSERT_TRUE(opened);
        struct stat after {};
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "locked"), {}), 1);
        if (c.fullDisk) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(f.Error().systemError, ENOSPC);
            EXPECT_EQ(Text(test::ReadFile(target)), c.old);
        } else {
            EXPECT_TRUE(closed);
            EXPECT_EQ(Text(test::ReadFile(target)), c.text);
        }
        std::filesystem::remove_all(folder / "locked");
    }
}

// When no helper thread can be started, or only some, the batches are made
// on the threads there are, and the file is the same.
TEST_F(SafeFile, LineBatchesAreMadeWhereThreadsAre) {
    const auto line = [](size_t item) { return std::to_string(item) + "  y\n"; };
    std::string expected;
    for (size_t i = 0; i < 70000; ++i) expected += line(i);
    for (size_t i = expected.find('\n'); i != std::string::npos; i = expected.find('\n', i + 2)) expected.insert(i, 1, '\r');
    for (const long starts : {0L, 1L}) {
        SCOPED_TRACE(starts);
        hooks::testing::g_threadStartsBeforeFailure = starts;
        const std::string target = path("blocks.txt");
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        EXPECT_FALSE(files::WriteLineBatches(f, true, 70000, 7, [&](size_t first, size_t end, files::LineBatch& batch) {
                         for (size_t i = first; i < end; ++i) batch.Append({line(i)});
                     }).Failed());
        ASSERT_TRUE(f.Close());
        const long left = hooks::testing::g_threadStartsBeforeFailure.exchange(-1);
        // Every start the seam granted was taken, and one more was asked for.
        if (std::thread::hardware_concurrency() > 1) {
            EXPECT_EQ(left, 0);
        }
        EXPECT_EQ(Text(test::ReadFile(target)), expected);
    }
}

TEST(FileErrors, ReasonsInTheUsersLanguage) {
    const std::pair<files::FileError, const char*> cases[] = {
        {files::FileError::FromErrno(EACCES), "許可がありません"},
        {files::FileError::FromErrno(ENOSPC), "ディスクに空きがありません"},
        {files::FileError::FromErrno(EROFS), "読み出し専用のファイルシステムです"},
        {files::FileError{files::FileError::kNotRegularFile}, "通常のファイルではありません (パイプやデバイスなど)"},
        {files::FileError{files::FileError::kEndOfFile}, "読んでいる間にファイルが短くなりました"},
        {files::FileError::FromErrno(EHOSTDOWN), "Host is down"},  // no text of its own: the system's
    };
    for (const auto& [error, reason] : cases)
        EXPECT_EQ(Cp932ToUnicode(error.Reason()).toStdString(), reason);
}

// A message about a file shows its fixed text, and under it the file's path
// and the reason, as plain text on lines of their own.
TEST(MessageBoxes, FileMessagesSayWhichFileAndWhy) {
    auto& seams = hooks::testing::TheSeams();
    seams.active = false;
    QString text, detail;
    bool plain = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        detail = box->informativeText();
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == detail) plain = label->textFormat() == Qt::PlainText && !label->wordWrap();
        box->accept();
    });
    poll.start(5);
    AfxFileMessageBox(test::Sjis("出力ファイルが開けません").c_str(), "/tmp/<b>曲</b>.txt", test::Sjis("許可がありません").c_str());
    poll.stop();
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
