#include "platform/tuning/MessagePump.h"

#include <QCoreApplication>

#include "platform/tuning/QuietChange.h"

namespace {
int g_pumpDepth = 0;
constexpr int kMaxPumpMs = 8;
}  // namespace

void PumpPendingMessages() {
    if (!QCoreApplication::instance()) return;
    ++g_pumpDepth;
    // Controls changed since the last pass (the progress bar, the buttons)
    // are painted in this one.
    platform::CheckQuietChanges();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kMaxPumpMs);
    --g_pumpDepth;
}

bool InMessagePump() { return g_pumpDepth > 0; }
