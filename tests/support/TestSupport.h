#pragma once

// Helpers shared by every test program: a scratch folder per test, the real sample
// files under ../shared (tests skip when they are absent), and running ostrel-kit.

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// The folder of real samples written by other software, or nothing when it is absent.
std::optional<std::filesystem::path> samplesDir();

std::vector<uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::filesystem::path& path, const std::string& text);

struct KitRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Runs the built ostrel-kit with the given arguments (no shell involved), optionally
// feeding `input` to its standard input.
KitRun runKit(const std::vector<std::string>& args, const std::string& input = {});

// The same for any program, named by its path (argv[0] is that path).
KitRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = {});

}  // namespace ostrel::test
