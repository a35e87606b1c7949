#pragma once
// What the window's tests share: the program's window offscreen with the
// test seams on (the file dialogs answered by the test, no settings read or
// written but those a test names), listings paced without waiting for
// frames, and the steps a person takes with it: open a file, list a track,
// save, copy, choose an item of the list's menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "tests/TestSupport.h"
#include "tests/WindowControls.h"

namespace test {

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        hooks::testing::UseSeams();
        listing::TheListingShape().frame = std::chrono::milliseconds(0);
        app.m_pMainWnd = &dlg;
    }
    ~WindowFixture() override {
        listing::TheListingShape() = kShape;
        hooks::testing::g_threadStartsBeforeFailure = -1;
        app.m_pMainWnd = nullptr;
        QApplication::clipboard()->clear();
    }
    static inline const listing::ListingShape kShape = listing::TheListingShape();

    QWidget* host() { return dlg.GetSafeWidget(); }
    ReportView* view() { return qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS)); }
    ListModel* model() { return qobject_cast<ListModel*>(view()->model()); }
    ListTools& tools() { return *dlg.GetListTools(); }
    ExtraColumns& columns() { return *tools().Columns(); }

    // The file of bytes opened through the open dialog.
    void open(const std::vector<BYTE>& bytes) {
        hooks::testing::AnswerFileDialog(dir.write("song.mid", bytes));
        dlg.OnBrowse();
    }
    // Track (from 1) of the file open listed; then waits until the track's
    // timing, made on a thread of its own, is there, and the window has
    // taken it (ListTools::TimingReady).
    void listTrack(int track) {
        test::TrackList(dlg).SetCurSel(track - 1);
        dlg.OnAnalyze();
        dlg.GetSession().waitForTiming();
        test::LetPostedThrough(view());
    }
    void list(const std::vector<BYTE>& bytes, int track = 1) {
        open(bytes);
        listTrack(track);
    }

    QString cell(int row, int column) { return model()->shownText(row, column); }
    int current() { return view()->currentIndex().isValid() ? view()->currentIndex().row() : -1; }
    // Saved through the save dialog as its file type (1: Shift-JIS, 2: UTF-8).
    std::string saved(const std::string& name, int fileType = 1) {
        const std::string path = dir.path() / name;
        hooks::testing::AnswerFileDialog(path, fileType);
        dlg.OnSaveResult();
        const std::vector<BYTE> bytes = test::ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // Every row copied: the saved file's lines (Ctrl+Shift+C), or the view's
    // cells (Ctrl+C).
    QString copied(ReportView::CopyAs as = ReportView::CopyAs::SavedLines) {
        view()->selectAll();
        view()->copySelection(as);
        return QApplication::clipboard()->text();
    }
    // Chooses an item of the list's menu, by the starts of the texts of the
    // menus down to it.
    void chooseInMenu(const QStringList& path) {
        int depth = 0;
        test::ModalAnswers answers([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (!menu || depth >= path.size()) return false;
            for (QAction* a : menu->actions()) {
                if (!a->text().startsWith(path[depth])) continue;
                menu->setActiveAction(a);
                if (!a->menu()) QTest::keyClick(menu, Qt::Key_Return);
                ++depth;
                return true;
            }
            ADD_FAILURE() << "no item " << path[depth].toStdString();
            menu->close();
            return true;
        });
        QTest::keyClick(view(), Qt::Key_Menu);
        EXPECT_EQ(depth, path.size());
    }

    test::TempDir dir;
    CTarvokApp app;
    CTarvokDlg dlg;
};

}  // namespace test
