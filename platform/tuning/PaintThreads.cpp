/*
 * Limits Qt's shared global pool to one thread, process-wide.
 */
#include "platform/tuning/PaintThreads.h"

#include <QThreadPool>

void KeepFillsOnOneThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
