// Writes the drip sound to the file named on the command line; run by the build.

#include "app/style/DripWave.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel-make-drip OUT.wav\n");
        return 2;
    }
    const auto bytes = ostrel::DripWave::wavFile();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "ostrel-make-drip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
