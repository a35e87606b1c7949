#pragma once
// Programs run as the user runs them: a process, its standard input, output
// and error, and its exit status.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace test {

struct Ran {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

struct RunOptions {
    std::string input;            // standard input
    bool pipeIgnored = false;     // SIGPIPE ignored in the child, as some parents leave it
    size_t closeOutputAfter = 0;  // close the reading end after this many bytes (0: read all)
    std::string locale = "C.UTF-8";  // LC_ALL; empty: no locale named at all (the C locale)
};

// Runs argv[0] with the rest, in the C.UTF-8 locale (messages in UTF-8,
// the system's reasons in English) unless options name another, and
// gathers what it writes.  The
// calling process is to ignore SIGPIPE (a child may leave before reading
// its input).
Ran RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// Texts compared without gtest's diff, which takes memory as the square of
// a long listing's lines: the first line that differs, and the lengths.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected);

}  // namespace test
