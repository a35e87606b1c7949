#include <gtest/gtest.h>

#include <QApplication>

#include "platform/tuning/ProcessTuning.h"
#include "classic/Resources.h"
#include "hooks/Seams.h"
#include "res/Resource.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TuneProcess();
    AfxSetResourceTable(&TarvokResources());
    hooks::testing::UseSeams();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
