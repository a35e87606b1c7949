/*
 * Runs waiting Qt events briefly and tells whether that is underway.
 */
#include "platform/MessagePump.h"

#include <QCoreApplication>

namespace {
// A count, since handlers may pump again.
int g_pumpDepth = 0;
constexpr int kMaxPumpMs = 8;
}  // namespace

void PumpPendingMessages() {
    if (!QCoreApplication::instance()) return;
    ++g_pumpDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents, kMaxPumpMs);
    --g_pumpDepth;
}

bool InMessagePump() { return g_pumpDepth > 0; }
