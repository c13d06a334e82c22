#pragma once

// A small head-and-shoulders picture encoded as a baseline JPEG, for the photos of
// generated contact cards.

#include <cstdint>
#include <span>
#include <vector>

namespace ostrel::sample {

// A square portrait of `side` pixels (a multiple of 8) whose colours and proportions come
// from `looks`: the same bytes give the same file. The file is a real JFIF image (three
// components, no subsampling) that any JPEG decoder reads.
std::vector<uint8_t> portraitJpeg(std::span<const uint8_t> looks, int side);

}  // namespace ostrel::sample
