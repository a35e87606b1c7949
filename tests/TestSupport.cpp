/*
 * Waits on conditions and drives modal windows for the tests, turning a wait past its deadline
 * into a test failure that lists the windows then up. A modal call blocks its caller, so what must
 * happen meanwhile is scheduled beforehand, as timers that the window's own loop runs.
 * ModalAnswers does this through an event filter on the application: a shown window is noted, a
 * zero timer checks until a deeper loop runs, and then the answer is called. RunModal does it for
 * one known dialog by polling ContinueModal. All of it needs a live QApplication.
 */
#include "tests/TestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/win/CDialog.h"

namespace test {

namespace {

double Seconds(std::chrono::milliseconds ms) { return static_cast<double>(ms.count()) / 1000.0; }

// Counts the nested event loops running in the calling thread, 0 when none does. ModalAnswers
// compares two readings to tell whether a window's own loop has begun.
int LoopLevel() { return QThread::currentThread()->loopLevel(); }

// A null widget gives "none", so callers can pass Qt's active window or popup unchecked. A QMenu
// without a title that holds Open, a separator and Quit reads "QMenu [Open, Quit]".
std::string Describe(const QWidget* w) {
    if (!w) return "none";
    std::string text = w->metaObject()->className();
    if (!w->windowTitle().isEmpty()) text += " \"" + w->windowTitle().toStdString() + "\"";
    if (const auto* menu = qobject_cast<const QMenu*>(w)) {
        QStringList items;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) items << a->text();
        text += " [" + items.join(QStringLiteral(", ")).toStdString() + "]";
    }
    return text;
}

}  // namespace

std::string WindowsUp() {
    std::string text = "windows up:";
    int shown = 0;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        text += (shown++ ? ", " : " ") + Describe(w);
        if (w->windowType() == Qt::Popup) text += " (popup)";
        else if (w->isModal()) text += " (modal)";
    }
    if (shown == 0) text += " none";
    const QWidget* focus = QApplication::focusWidget();
    text += "; active window " + Describe(QApplication::activeWindow()) + ", modal " +
            Describe(QApplication::activeModalWidget()) + ", popup " + Describe(QApplication::activePopupWidget()) +
            ", focus " + (focus ? focus->metaObject()->className() : "none") +
            "; event loops running: " + std::to_string(LoopLevel());
    return text;
}

// Events are handled during the wait, so done may depend on timers and posted calls. The failure
// added is not fatal: the test runs on, and a caller that needs the condition must look at the
// result.
bool WaitFor(const std::function<bool()>& done, const std::string& what, std::chrono::milliseconds deadline) {
    if (QTest::qWaitFor(done, static_cast<int>(deadline.count()))) return true;
    ADD_FAILURE() << "waited " << Seconds(deadline) << " s for " << what << "; " << WindowsUp();
    return false;
}

bool Activate(QWidget* window) {
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window, static_cast<int>(kDeadline.count()))) return true;
    ADD_FAILURE() << "waited " << Seconds(kDeadline) << " s for " << Describe(window) << " to be active; "
                  << WindowsUp();
    return false;
}

bool Exposed(QWidget* window) {
    if (QTest::qWaitForWindowExposed(window, static_cast<int>(kDeadline.count()))) return true;
    ADD_FAILURE() << "waited " << Seconds(kDeadline) << " s for " << Describe(window) << " to be exposed; "
                  << WindowsUp();
    return false;
}

void LetPostedThrough(QObject* receiver) {
    // Shared: if the wait gives up, the call may still come after it.
    const auto ran = std::make_shared<bool>(false);
    const std::string what = std::string("the messages posted to a ") + receiver->metaObject()->className() +
                             " to be handled";
    // A queued call goes behind the events already posted to receiver at the same priority, so
    // once it has run, those have been delivered.
    QMetaObject::invokeMethod(receiver, [ran] { *ran = true; }, Qt::QueuedConnection);
    WaitFor([ran] { return *ran; }, what);
}

// The windows shown, from their Show event (sent from inside show(), before
// the caller goes on to run the window's loop) to their Hide.
class ModalAnswers::Watch : public QObject {
public:
    Watch(Answer answer, std::chrono::milliseconds deadline) : m_answer(std::move(answer)), m_deadline(deadline) {
        qApp->installEventFilter(this);
    }
    ~Watch() override { qApp->removeEventFilter(this); }
    int answered() const { return m_answered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (event->type() == QEvent::Hide) {
            // Windows destroyed without a Hide seen here leave a null QPointer; they are dropped
            // along with the one now hidden.
            std::erase_if(m_up, [w](const Up& up) { return up.window == w || up.window.isNull(); });
            return false;
        }
        const bool popup = w->windowType() == Qt::Popup;
        if (!popup && !w->isModal()) return false;
        // A popup shown while another one is up is a submenu: it runs no loop
        // of its own, its menu's loop serves it.
        const bool nested = popup && std::any_of(m_up.begin(), m_up.end(), [w](const Up& up) {
                                return up.popup && up.window && up.window != w && up.window->isVisible();
                            });
        const int id = ++m_shown;
        m_up.push_back({w, id, LoopLevel(), popup, nested, State::Waiting});
        // The timer carries the id, not a pointer: m_up may reallocate, and a window hidden and
        // shown again gets a new id, so the old deadline finds nothing. With this as context, the
        // timer ends with the watch.
        QTimer::singleShot(m_deadline, this, [this, id] { expire(id); });
        schedule();
        return false;
    }

private:
    // Waiting turns to Answered just before the answer is called, and to Left if the answer
    // returns false. A Left window may stay up past the deadline without failing the test.
    enum class State { Waiting, Answered, Left };
    struct Up {
        QPointer<QWidget> window;
        int id;
        int levelAtShow;  // the loop it runs is one deeper
        bool popup, nested;
        State state;
    };

    Up* find(int id) {
        for (Up& up : m_up)
            if (up.id == id) return &up;
        return nullptr;
    }

    void schedule() {
        if (m_scheduled) return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before check, which may need to schedule the next pass itself.
            m_scheduled = false;
            check();
        });
    }

    // One answer a pass: an answer may show, hide or answer other windows.
    void check() {
        bool waiting = false;
        for (size_t i = 0; i < m_up.size(); ++i) {
            Up& up = m_up[i];
            if (up.state != State::Waiting || !up.window || !up.window->isVisible()) continue;
            // A dialog shown at level 1 runs its loop at level 2. While the level is still 1,
            // answering would come before that loop exists, so the window is left for a later
            // pass.
            if (!up.nested && LoopLevel() <= up.levelAtShow) {
                waiting = true;  // shown, and its loop not yet running
                continue;
            }
            // Set before the call: an answer that runs a loop of its own lets check run again
            // inside it, and this window must not be answered twice.
            up.state = State::Answered;
            const int id = up.id;
            const bool took = m_answer(up.window.data());  // m_up may change
            if (took) ++m_answered;
            // Looked up afresh, since up may dangle once the answer has shown or hidden windows.
            if (Up* after = find(id); after && !took) after->state = State::Left;
            schedule();
            return;
        }
        if (waiting) schedule();
    }

    void expire(int id) {
        Up* up = find(id);
        if (!up || up->state == State::Left || !up->window || !up->window->isVisible()) return;
        QWidget* w = up->window;
        ADD_FAILURE() << Describe(w) << " is still up " << Seconds(m_deadline) << " s after it was shown, "
                      << (up->state == State::Answered ? "though it was answered" : "and no loop of its own ran")
                      << "; " << WindowsUp();
        // From mild to forceful: reject lets a dialog's loop return, close can be refused by the
        // window, and hide asks nothing.
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        if (w->isVisible()) w->close();
        if (w->isVisible()) w->hide();
    }

    Answer m_answer;
    const std::chrono::milliseconds m_deadline;
    std::vector<Up> m_up;
    int m_shown = 0;
    int m_answered = 0;
    bool m_scheduled = false;
};

ModalAnswers::ModalAnswers(Answer answer, std::chrono::milliseconds deadline)
    : m_watch(std::make_unique<Watch>(std::move(answer), deadline)) {}

// Defined here, where Watch is a complete type, as the unique_ptr needs in order to delete it.
ModalAnswers::~ModalAnswers() = default;

int ModalAnswers::answered() const { return m_watch->answered(); }

INT_PTR RunModal(CDialog& dialog, const std::function<void()>& act) {
    // The timers below capture locals by reference; having pending as their context keeps them
    // from firing after this function returns.
    QObject pending;  // what is still to come when DoModal returns goes with it
    bool acted = false;
    std::function<void()> whenUp = [&] {
        // Until DoModal runs its loop (the window shown), and not from a loop
        // that its start runs (a message box of OnInitDialog).
        if (!dialog.ContinueModal()) {
            QTimer::singleShot(0, &pending, whenUp);
            return;
        }
        acted = true;
        act();
        // If act ended the dialog, no deadline is needed.
        if (!dialog.ContinueModal()) return;
        QTimer::singleShot(kDeadline, &pending, [&dialog] {
            if (!dialog.ContinueModal()) return;
            ADD_FAILURE() << "the dialog is still up " << Seconds(kDeadline) << " s after the test acted on it; "
                          << WindowsUp();
            dialog.EndDialog(-2);
        });
    };
    QTimer::singleShot(0, &pending, whenUp);
    const INT_PTR result = dialog.DoModal();
    if (!acted) ADD_FAILURE() << "DoModal returned " << result << " before its window was up and its loop ran";
    return result;
}

// A fatal assertion in body only returns from body, so EndDialog still runs and the dialog does
// not wait for the deadline.
INT_PTR WithWindow(CDialog& dialog, const std::function<void()>& body) {
    return RunModal(dialog, [&] {
        body();
        dialog.EndDialog(IDOK);
    });
}

}  // namespace test
