// Writes the benchmark files into a folder and prints one line per file:
// name, tracks, events per track (comma-separated), bytes, description.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "bench/SmfGenerator.h"

int main(int argc, char** argv) {
    // --scale: the one file of the scale measurement instead of the set;
    // --events N: one track of N mixed events; --shaped: the 200 files
    // shaped like real ones.
    const std::string_view option = argc >= 3 ? argv[2] : "";
    const bool known = (argc == 2) || (argc == 3 && (option == "--scale" || option == "--shaped")) ||
                       (argc == 4 && option == "--events" && std::atol(argv[3]) > 0);
    if (!known) {
        std::fprintf(stderr, "usage: %s FOLDER [--scale | --shaped | --events N]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<bench::GeneratedSmf> set = option == "--scale"    ? std::vector{bench::MixedTrack(10'000'000)}
                                                 : option == "--events" ? std::vector{bench::MixedTrack(std::atol(argv[3]))}
                                                 : option == "--shaped" ? bench::RealShapedSet()
                                                                        : bench::StandardSet();
    for (const bench::GeneratedSmf& g : set) {
        std::ofstream out(dir / g.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(g.bytes.data()), static_cast<std::streamsize>(g.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (dir / g.name).c_str());
            return 1;
        }
        std::string counts;
        for (long n : g.trackEvents) counts += (counts.empty() ? "" : ",") + std::to_string(n);
        std::printf("%s\t%zu\t%s\t%zu\t%s\n", g.name.c_str(), g.trackEvents.size(), counts.c_str(), g.bytes.size(),
                    g.description.c_str());
    }
    return 0;
}
