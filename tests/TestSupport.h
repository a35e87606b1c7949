#pragma once
// Helpers shared by the tests of the window: those of the plain tests
// (tests/plain/PlainSupport.h), the track fixtures, and a dialog run while
// its window is up.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classic/Types.h"
#include "tests/TrackFixtures.h"  // Hex
#include "tests/plain/PlainSupport.h"

class CDialog;
class QObject;
class QWidget;

namespace test {

// --- Waiting ---------------------------------------------------------------
// A test never waits for a while and hopes: it waits for the thing itself (a
// window's own event loop, a paint, a posted message handled), and gives up
// at a deadline with what it waited for and what it saw.  The deadline is
// for what a working program does at once: under the sanitizers, beside busy
// loops on all 15 processors of the machine they were measured on, the
// longest of these waits took 0.14 s.  A test that waits past every deadline of its own is stopped by
// the watchdog of the tests' main (TestMain.cpp), with its name.
inline constexpr std::chrono::milliseconds kDeadline{30000};

// The windows up now, for a failure's message: each visible top-level widget
// (class, title, modal or popup), the active window, modal widget and popup,
// the focus, and how many event loops run.
std::string WindowsUp();

// Lets window messages through until done() holds; false, with the test
// failed by what it waited for and the windows up, if it doesn't by the
// deadline.
bool WaitFor(const std::function<bool()>& done, const std::string& what,
             std::chrono::milliseconds deadline = kDeadline);

// Makes the window the active one, as a click on it does, and waits until it
// is; waits until a window is exposed (shown on the screen).  Qt's own waits,
// with the deadline and a failure that tells what was up.
bool Activate(QWidget* window);
bool Exposed(QWidget* window);

// Lets through what was posted to receiver so far (queued calls, posted
// window messages) and what that does at once: posts a call of its own
// behind them and waits for it.  Also where nothing is to happen: what
// would have happened has then had its chance.
void LetPostedThrough(QObject* receiver);

// Answers the modal windows (dialogs, message boxes, Qt's file dialogs) and
// the popup menus that are shown while it lives, each from inside the event
// loop that it runs: a window that runs exec() (or DoModal) is answered once
// that loop runs, never before (an answer that comes while the window is
// still being shown closes it before its loop starts, and the loop then
// waits for ever); a submenu, shown inside its menu's loop, on that loop's
// next pass.  answer(window) does what a person would (keys, clicks) and
// returns false for a window it leaves alone.  A window that answer took
// and that is still up at the deadline, or that never runs its own loop,
// fails the test with what was up, and is closed.
class ModalAnswers {
public:
    using Answer = std::function<bool(QWidget*)>;
    explicit ModalAnswers(Answer answer, std::chrono::milliseconds deadline = kDeadline);
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;
    // Windows answered so far.
    int answered() const;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

// Runs act from inside the dialog's DoModal, once its window is up and its
// own loop runs (as a person acts on the window), and returns what DoModal
// returned.  act is to end the dialog; if it is still up at the deadline the
// test fails and the dialog is ended with -2.
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& act);

// Runs body while the dialog's window is up (inside DoModal), then ends it
// with IDOK; returns what DoModal returned.
INT_PTR WithWindow(CDialog& dialog, const std::function<void()>& body);

}  // namespace test
