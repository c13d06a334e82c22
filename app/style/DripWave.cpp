#include "app/style/DripWave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::DripWave {

namespace {

// A water drop rings at a pitch that rises as the bubble closes; the glide from 520 Hz to
// 1400 Hz over the first 60 ms and a fast exponential decay give that sound.
constexpr double startHz = 520;
constexpr double endHz = 1400;
constexpr double glideSeconds = 0.06;
constexpr double decayPerSecond = 22;
constexpr double attackSeconds = 0.003;  // no click at the start
constexpr double peak = 0.8;

void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

void putTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<int16_t> samples()
{
    const auto count = static_cast<size_t>(seconds * sampleRate);
    std::vector<int16_t> result(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double glide = std::min(t / glideSeconds, 1.0);
        const double frequency = startHz + (endHz - startHz) * (1 - (1 - glide) * (1 - glide));
        phase += 2 * std::numbers::pi * frequency / sampleRate;
        const double attack = std::min(t / attackSeconds, 1.0);
        // The last 5 ms fade to exact silence, so the file ends without a click either.
        const double tail = std::min((seconds - t) / 0.005, 1.0);
        const double envelope = peak * attack * tail * std::exp(-decayPerSecond * t);
        result[i] = static_cast<int16_t>(std::lround(envelope * std::sin(phase) * 32767));
    }
    return result;
}

std::vector<uint8_t> wavFile()
{
    const std::vector<int16_t> pcm = samples();
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (const int16_t sample : pcm)
        put16(out, static_cast<uint16_t>(sample));
    return out;
}

}  // namespace ostrel::DripWave
