#pragma once
// A log of the window's paints and input, for a benchmark that drives the
// real program from outside (bench/window-bench).
//
// With TARVOK_PAINT_LOG=PATH set, every paint of a widget appends a line
// "NANOSECONDS CLASS PARENT-CLASS" (wall clock) to PATH, so that the
// benchmark can tell when the picture was last brought up to date, and every
// mouse button and key that reaches one of the program's windows appends
// "NANOSECONDS @EVENT CLASS" (@press, @release, @keypress, @keyrelease), so
// that it can tell when its click or key arrived.  Without the variable
// nothing is installed and painting costs nothing more.

#include <QObject>
#include <memory>

namespace platform {

// Starts the log if TARVOK_PAINT_LOG names a file that can be opened for
// appending (the application must be up); it lasts as long as what this
// returns, which is null without the variable.
std::unique_ptr<QObject> StartPaintLogIfAsked();

}  // namespace platform
