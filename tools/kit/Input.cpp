/*
 * Reads a file or standard input whole into memory, through stream buffer iterators because these
 * keep the spaces and line breaks that formatted reading would skip.
 */
#include "tools/kit/Input.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace ostrel::kit {

std::vector<uint8_t> readInputFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readStandardInput()
{
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

}  // namespace ostrel::kit
