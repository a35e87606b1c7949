// The window under a long listing: its buttons, the close box and commands
// that arrive while the listing lets events through, in many orders.  Run
// under AddressSanitizer this also shows that nothing is read after it is
// freed; every file saved on the way must hold exactly the rows listed when
// it was saved.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "listing/TrackPages.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;

namespace {

enum class Act {
    Browse,         // click "参照"
    Analyze,        // click "解析開始"
    Save,           // click "結果保存"
    Close,          // the close box
    BrowseCommand,  // the open command by another way than its button
    AnalyzeCommand, // the list command by another way than its button
};

const char* NameOf(Act a) {
    switch (a) {
    case Act::Browse: return "browse";
    case Act::Analyze: return "analyze";
    case Act::Save: return "save";
    case Act::Close: return "close";
    case Act::BrowseCommand: return "browse-command";
    case Act::AnalyzeCommand: return "analyze-command";
    }
    return "?";
}

constexpr int kEvents = 1500000;

std::vector<BYTE> LongFile() {
    std::vector<BYTE> track;
    track.reserve(size_t{kEvents} * 4 + 4);
    for (int i = 0; i < kEvents; ++i) {
        // Notes with a changing key, so that the rows differ.
        track.insert(track.end(), {0x00, 0x90, BYTE(i % 128), 0x64});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return test::Smf(0, 480, {track});
}

// The rows of the list as the save writes them.
std::string Lines(const CTarvokDlg& dlg, int rows) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0) text += "  ";
            text += dlg.m_listEvent.ItemTextView(r, c);
        }
        text += "\r\n";
    }
    return text;
}

class Stress : public ::testing::Test {
protected:
    void SetUp() override {
        hooks::testing::UseSeams();
        // The acts come one a pass of window messages: a listing lets them
        // through after every page here (a frame of 0), hundreds of times
        // however fast the machine makes its rows.
        listing::TheListingShape().frame = std::chrono::milliseconds(0);
        longPath = dir.write("long.mid", LongFile());
        shortPath = dir.write("short.mid", test::Smf(0, 480, {Hex("00 C0 05  00 FF 2F 00")}));
    }

    void TearDown() override { listing::TheListingShape() = kShape; }
    static inline const listing::ListingShape kShape = listing::TheListingShape();

    struct Saved {
        std::string path;
        std::string text;  // the rows listed when it was saved
    };

    // Runs one order of acts, one act each time the listing lets events
    // through, and checks what the window and the saved files show.
    // Each order runs twice: with the rows made one after another by the
    // window's thread, and made by the listing's threads, which read the
    // loaded buffer while the acts free or replace it.
    void runOrder(const std::vector<Act>& order) {
        for (const bool onThreads : {false, true}) {
            listing::TheListingShape().threadedFrom = onThreads ? 0 : LLONG_MAX;
            runOrder(order, onThreads);
            listing::TheListingShape().threadedFrom = kThreadedListingFrom;
            if (HasFatalFailure()) return;
        }
    }

    void runOrder(const std::vector<Act>& order, bool onThreads) {
        std::string trace = onThreads ? "on threads: " : "row by row: ";
        for (Act a : order) trace += std::string(NameOf(a)) + " ";
        SCOPED_TRACE(trace);
        TheSeams().fileRequests.clear();
        TheSeams().messageBoxes.clear();
        TheSeams().fileAnswers.clear();

        CTarvokDlg dlg;
        QObject acts;  // the acts are queued on it: those still queued go with it
        std::vector<Saved> saved;
        size_t next = 0;
        bool closed = false, replaced = false;
        size_t expectedRequests = 1;  // the open of the long file

        auto button = [&](int id) { return qobject_cast<QPushButton*>(dlg.ControlWidget(id)); };
        std::function<void()> step = [&] {
            // Nothing more happens once the window is closing.
            if (closed || !dlg.m_bListing || next >= order.size()) return;
            const Act act = order[next++];
            switch (act) {
            case Act::Browse:
            case Act::Analyze:
                // Both are off while the listing runs; a click does nothing.
                EXPECT_FALSE(button(act == Act::Browse ? IDC_BROWSE : IDC_ANALYZE)->isEnabled());
                QTest::mouseClick(button(act == Act::Browse ? IDC_BROWSE : IDC_ANALYZE), Qt::LeftButton);
                break;
            case Act::Save: {
                const std::string path = (dir.path() / ("saved-" + std::to_string(saved.size()) + ".txt")).string();
                saved.push_back({path, Lines(dlg, dlg.m_listEvent.GetItemCount())});
                AnswerFileDialog(path);
                ++expectedRequests;
                QTest::mouseClick(button(IDC_SAVE), Qt::LeftButton);
                break;
            }
            case Act::Close:
                closed = true;
                dlg.GetSafeWidget()->close();
                break;
            case Act::BrowseCommand:
                // The loaded buffer is replaced under the listing, which must
                // stop without touching the old one.
                AnswerFileDialog(shortPath);
                ++expectedRequests;
                replaced = true;
                dlg.OnBrowse();
                break;
            case Act::AnalyzeCommand:
                dlg.OnAnalyze();
                break;
            }
            QMetaObject::invokeMethod(&acts, step, Qt::QueuedConnection);
        };

        const INT_PTR result = test::RunModal(dlg, [&] {
            AnswerFileDialog(longPath);
            dlg.OnBrowse();
            dlg.m_listTrack.SetCurSel(0);
            QMetaObject::invokeMethod(&acts, step, Qt::QueuedConnection);
            dlg.OnAnalyze();
            EXPECT_FALSE(dlg.m_bListing);
            EXPECT_EQ(dlg.m_progress.GetPos(), 0);
            if (!closed) {
                EXPECT_TRUE(button(IDC_BROWSE)->isEnabled());
                EXPECT_TRUE(button(IDC_ANALYZE)->isEnabled());
                dlg.EndDialog(IDOK);
            }
        });
        // Acts still queued see no listing and do nothing.
        QCoreApplication::processEvents();

        // The listing ran long enough for every act up to the first one that
        // ends it.  On threads it may be over after a few frames: then the
        // first act at least came while the threads ran.
        const auto stop = std::find_if(order.begin(), order.end(),
                                       [](Act a) { return a == Act::Close || a == Act::BrowseCommand; });
        EXPECT_GE(next, onThreads ? size_t{1} : stop == order.end() ? order.size() : size_t(stop - order.begin()) + 1);
        EXPECT_EQ(result, closed ? IDCANCEL : IDOK);
        EXPECT_TRUE(TheSeams().messageBoxes.empty());
        EXPECT_EQ(TheSeams().fileRequests.size(), expectedRequests);
        if (closed) {
            EXPECT_EQ(dlg.m_pData, nullptr);
        } else if (replaced) {
            EXPECT_EQ(dlg.m_editPath.GetWindowText().GetString(), shortPath);
            EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);
        } else {
            EXPECT_EQ(dlg.m_listEvent.GetItemCount(), kEvents + 1);
        }
        for (const Saved& s : saved) {
            const std::vector<BYTE> bytes = test::ReadFile(s.path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), s.text) << s.path;
        }
    }

    test::TempDir dir;
    std::string longPath, shortPath;
    const long long kThreadedListingFrom = listing::TheListingShape().threadedFrom;
};

TEST_F(Stress, ButtonsAndCloseBoxInEveryOrder) {
    std::vector<Act> order = {Act::Browse, Act::Analyze, Act::Save, Act::Close};
    std::sort(order.begin(), order.end());
    do {
        runOrder(order);
        if (HasFatalFailure()) return;
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Stress, CommandsArrivingDuringTheListingInRandomOrders) {
    const Act acts[] = {Act::Browse, Act::Analyze, Act::Save, Act::Save, Act::Close, Act::BrowseCommand, Act::AnalyzeCommand};
    std::mt19937 random(20240607);
    for (int round = 0; round < 12; ++round) {
        std::vector<Act> order;
        const int length = 3 + int(random() % 5);
        for (int i = 0; i < length; ++i) order.push_back(acts[random() % std::size(acts)]);
        runOrder(order);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
