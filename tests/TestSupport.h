#pragma once
// Helpers shared by the tests of the window: those of the plain tests
// (tests/plain/PlainSupport.h), the track fixtures, and a dialog run while
// its window is up.

#include <functional>

#include "classic/Types.h"
#include "tests/TrackFixtures.h"  // Hex
#include "tests/plain/PlainSupport.h"

class CDialog;

namespace test {

// Runs body while the dialog's window is up (inside DoModal), then ends it
// with IDOK; returns what DoModal returned.
INT_PTR WithWindow(CDialog& dialog, const std::function<void()>& body);

}  // namespace test
