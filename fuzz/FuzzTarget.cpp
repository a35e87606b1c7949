// libFuzzer entry point: every input is a file opened, listed and saved by
// the real program, headless (see FuzzHarness.h).  A broken check aborts with
// what broke, so that libFuzzer keeps the input as a crash.
//
// With TARVOK_FUZZ_WRITE_SEEDS=folder set, the program writes its own seed
// files there and exits instead.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzHarness.h"
#include "fuzz/SeedFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("TARVOK_FUZZ_WRITE_SEEDS")) {
        for (const fuzz::SeedFile& seed : fuzz::SeedFiles()) {
            std::ofstream out(std::string(folder) + "/" + seed.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write seed %s into %s\n", seed.name.c_str(), folder);
                std::exit(1);
            }
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::RunReport report = fuzz::RunFile(data, size);
    if (!report.failure.empty()) {
        std::fprintf(stderr, "tarvok check failed: %s\n", report.failure.c_str());
        std::abort();
    }
    return 0;
}
