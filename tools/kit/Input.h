#pragma once

// Reading what a subcommand is given: a file named on the command line, or standard input.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::kit {

// The whole file; throws with "cannot read PATH" when it cannot be opened.
std::vector<uint8_t> readInputFile(const std::string& path);

// Everything on standard input.
std::string readStandardInput();

}  // namespace ostrel::kit
