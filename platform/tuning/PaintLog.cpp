#include "platform/tuning/PaintLog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

// Lines are written out when the event loop is about to wait, and at least
// every 20 ms while it is busy (a long listing paints once a frame without
// waiting), not at every line: a write at every paint would be a cost of its
// own in what is measured.
class PaintLog : public QObject {
public:
    explicit PaintLog(std::FILE* file) : m_file(file) {
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_held) writeOut();
            });
    }
    ~PaintLog() override { std::fclose(m_file); }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    bool eventFilter(QObject* object, QEvent* event) override {
        const char* input = nullptr;
        switch (event->type()) {
        case QEvent::Paint:
            break;
        case QEvent::MouseButtonPress:
            input = "@press";
            break;
        case QEvent::MouseButtonRelease:
            input = "@release";
            break;
        case QEvent::KeyPress:
            input = "@keypress";
            break;
        case QEvent::KeyRelease:
            input = "@keyrelease";
            break;
        default:
            return false;
        }
        // Input goes to the window first and then to the widget: the window's is the one logged.
        if (input && !object->isWindowType()) return false;
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const long long ns = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        if (input) {
            std::fprintf(m_file, "%lld %s %s\n", ns, input, object->metaObject()->className());
        } else {
            const QObject* parent = object->parent();
            std::fprintf(m_file, "%lld %s %s\n", ns, object->metaObject()->className(),
                         parent ? parent->metaObject()->className() : "-");
        }
        if (!m_held) {
            m_held = true;
            m_heldSince = ns;
        } else if (ns - m_heldSince >= kLongestHeld) {
            writeOut();
        }
        return false;
    }

private:
    static constexpr long long kLongestHeld = 20'000'000;  // ns

    void writeOut() {
        std::fflush(m_file);
        m_held = false;
    }

    std::FILE* m_file;
    long long m_heldSince = 0;
    bool m_held = false;
};

}  // namespace

std::unique_ptr<QObject> StartPaintLogIfAsked() {
    const char* path = std::getenv("TARVOK_PAINT_LOG");
    if (!path || !QCoreApplication::instance()) return nullptr;
    std::FILE* file = std::fopen(path, "a");
    if (!file) return nullptr;
    auto log = std::make_unique<PaintLog>(file);
    QCoreApplication::instance()->installEventFilter(log.get());
    return log;
}

}  // namespace platform
