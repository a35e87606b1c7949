// libFuzzer entry point of one fuzz target, named by TARVOK_FUZZ_TARGET when
// the program is built (tarvok_fuzz_NAME; FuzzTargets.h lists them): every
// input goes through that target's checks, and a broken check aborts with
// what broke, so that libFuzzer keeps the input as a crash.  The targets
// that need Qt's widgets get a QApplication, offscreen.
//
// With TARVOK_FUZZ_WRITE_SEEDS=folder set, the program writes its target's
// seeds there and exits instead.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzTargets.h"

namespace {

const fuzz::Target& TheTarget() {
    static const fuzz::Target* target = fuzz::FindTarget(TARVOK_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", TARVOK_FUZZ_TARGET);
        std::abort();
    }
    return *target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const fuzz::Target& target = TheTarget();
    if (const char* folder = std::getenv("TARVOK_FUZZ_WRITE_SEEDS")) {
        for (const fuzz::SeedFile& seed : target.seeds()) {
            std::ofstream out(std::string(folder) + "/" + seed.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write seed %s into %s\n", seed.name.c_str(), folder);
                std::exit(1);
            }
        }
        std::exit(0);
    }
    if (target.usesWidgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Made once, for the whole run; libFuzzer ends the process itself.
        static QApplication* app = new QApplication(*argc, *argv);
        (void)app;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = TheTarget().check(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "tarvok check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
