/*
 * Between frames a call costs one clock read; once a frame is due it reports progress, pumps
 * messages and decides whether to go on. The application-wide key filter runs during that pump and
 * leaves its answer in m_escape, which the same call reads right after.
 */
#include "app/tools/SearchPace.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/tuning/MessagePump.h"

SearchPace::SearchPace(std::chrono::milliseconds frame, std::function<void(int)> progress,
                       std::function<bool()> keepGoing)
    : m_frame(frame), m_progress(std::move(progress)), m_keepGoing(std::move(keepGoing)),
      m_due(std::chrono::steady_clock::now() + frame) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

SearchPace::~SearchPace() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool SearchPace::operator()(long long read, long long rows) {
    if (std::chrono::steady_clock::now() < m_due) return true;
    if (m_progress) m_progress(static_cast<int>(rows > 0 ? read * 100 / rows : 0));
    PumpPendingMessages();
    ++m_passes;
    // Counted from the end of the pump, so a slow pass of messages doesn't make the next one due
    // at once.
    m_due = std::chrono::steady_clock::now() + m_frame;
    return !m_escape && (!m_keepGoing || m_keepGoing());
}

bool SearchPace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_escape = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
