/*
 * Checks the generated drip sound in its two forms, the WAV file's bytes and the bare samples. The
 * header is read at the fixed offsets of a 44-byte PCM header, and the samples are judged by the
 * loudness of their first and last tenths.
 */
#include "app/style/DripWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ostrel;

namespace {

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Little-endian, lowest byte first. The top byte is widened first, since 128 or more shifted
    // by 24 would not fit an int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Needs to greater than from; an empty range would divide by zero.
double rms(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace

TEST(DripWave, IsAShortMono48kHzWaveThatDiesAway)
{
    const std::vector<uint8_t> file = DripWave::wavFile();
    ASSERT_GE(file.size(), 44U);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    // RIFF counts what follows its first 8 bytes.
    EXPECT_EQ(read32(file, 4), file.size() - 8);
    EXPECT_EQ(file[22], 1);                 // mono
    EXPECT_EQ(read32(file, 24), 48000U);    // sample rate
    EXPECT_EQ(file[34], 16);                // bits per sample
    EXPECT_EQ(read32(file, 40), file.size() - 44);

    const std::vector<int16_t> samples = DripWave::samples();
    const size_t tenth = samples.size() / 10;
    EXPECT_GT(rms(samples, 0, tenth), 2000);
    EXPECT_LT(rms(samples, samples.size() - tenth, samples.size()), rms(samples, 0, tenth) / 20);
    // No click at either end.
    EXPECT_LT(std::abs(samples.front()), 100);
    EXPECT_EQ(samples.back(), 0);
}
