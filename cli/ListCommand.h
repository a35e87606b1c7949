#pragma once
// tarvok-list's command: every file named, in turn, to standard output or
// to the file of -o.

#include "cli/ListOptions.h"

namespace cli {

// The exit status: 0 when every file was listed, 1 when one could not be
// (or the output could not be written), as told on standard error.
int RunListCommand(const ListOptions& options);

// main(): the command line read, then the listing, the help or the version;
// 2 for a bad command line.
int Main(int argc, char** argv);

}  // namespace cli
