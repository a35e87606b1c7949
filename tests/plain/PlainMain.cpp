// The main of the tests without Qt: the test seams on, as the window's
// tests have them (tests/TestMain.cpp), so that a test moves between the
// two unchanged.

#include <gtest/gtest.h>

#include "hooks/Seams.h"

int main(int argc, char** argv) {
    hooks::testing::UseSeams();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
