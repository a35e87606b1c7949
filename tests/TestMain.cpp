#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "listing/TrackPages.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "platform/tuning/ProcessTuning.h"
#include "classic/Resources.h"
#include "platform/win/CFileDialog.h"
#include "res/Resource.h"
#include "tests/TestSupport.h"

namespace {

// A test that waits past every deadline of its own (a wait with no event
// loop running, a thread that never ends) is stopped here with its name, just
// inside ctest's limit of 300 s for a test program.  The slowest test,
// CellSearch.AnswersAsTheShownText, takes 37 s under the sanitizers and 44 to
// 92 s beside busy loops on all 15 processors, the whole suite running or
// not; with four times as much beside it as processors, it took over 240 s.
constexpr std::chrono::seconds kTestDeadline{280};

class Watchdog {
public:
    Watchdog() {
        try {
            m_thread = std::thread([this] { watch(); });
        } catch (const std::system_error&) {
            // No thread to be had: ctest's limit is the deadline then.
        }
    }
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    void arm(std::string test) {
        std::lock_guard lock(m_mutex);
        m_test = std::move(test);
        m_due = std::chrono::steady_clock::now() + kTestDeadline;
        m_armed = true;
        m_changed.notify_all();
    }
    void disarm() {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        m_changed.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_ending) {
            if (!m_armed) {
                m_changed.wait(lock);
            } else if (m_changed.wait_until(lock, m_due) == std::cv_status::timeout && m_armed &&
                       std::chrono::steady_clock::now() >= m_due) {
                std::fprintf(stderr, "\n%s is still running after %lld s: it waits past every deadline of its own\n",
                             m_test.c_str(), static_cast<long long>(kTestDeadline.count()));
                std::fflush(stdout);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_due;
    bool m_armed = false;
    bool m_ending = false;
    std::thread m_thread;
};

// Each test starts from the same state, whatever the tests before it did or
// failed to undo: the seams on and empty, no failure points, the listing's
// default shape, the program's resources.  A window left up by a test (a
// menu, a box) fails that test and is closed, so that it takes no keys of the
// next one.
class EachTestAlone : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        hooks::testing::UseSeams();
        hooks::testing::g_threadStartsBeforeFailure = -1;
        hooks::testing::g_allocationsBeforeFailure = -1;
        hooks::testing::g_memoryLeft = -1;
        listing::TheListingShape() = listing::ListingShape{};
        AfxSetResourceTable(&TarvokResources());
        m_watchdog.arm(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        m_watchdog.disarm();
        CFileDialog::DeleteHiddenDialogs();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || (w->windowType() != Qt::Popup && !w->isModal())) continue;
            ADD_FAILURE() << "the test left a window up: " << test::WindowsUp();
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
            w->close();
        }
    }

private:
    Watchdog m_watchdog;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The desktop's settings of this process (Qt's own file dialog keeps
    // its state in QtProject.conf there) go to a folder of its own, never
    // the user's; the program's own choices are read and written only where
    // a test names a file for them (hooks::testing::Seams::choicesFile).
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TuneProcess();
    AfxSetResourceTable(&TarvokResources());
    hooks::testing::UseSeams();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone);
    return RUN_ALL_TESTS();
}
