#pragma once

// The drip sound, synthesised: a short sine that glides up in pitch and dies away, as the
// bytes of a 48 kHz, 16-bit, mono WAV file. Built once by the build, played by the app.

#include <cstdint>
#include <vector>

namespace ostrel::DripWave {

constexpr int sampleRate = 48000;
constexpr double seconds = 0.28;

std::vector<int16_t> samples();
std::vector<uint8_t> wavFile();

}  // namespace ostrel::DripWave
