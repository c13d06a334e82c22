#pragma once

// The generator's own random numbers: xoshiro256** seeded through splitmix64. Every
// draw is defined here bit for bit, so a seed gives the same database with any standard
// library (the std distributions differ between implementations). With any compiler too,
// as long as no expression holds two draws: the operands of `+` or a call's arguments are
// evaluated in an order each compiler picks, so draws are taken one statement at a time.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ostrel::sample {

class Rng {
public:
    explicit Rng(uint64_t seed)
    {
        for (auto& word : state_) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    uint64_t next()
    {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, bound); 0 when bound is 0. Lemire's multiply-shift with rejection.
    uint64_t below(uint64_t bound)
    {
        if (bound == 0)
            return 0;
        const uint64_t threshold = (0 - bound) % bound;
        for (;;) {
            const Wide product = static_cast<Wide>(next()) * bound;
            if (static_cast<uint64_t>(product) >= threshold)
                return static_cast<uint64_t>(product >> 64);
        }
    }

    // Uniform in [low, high], both included.
    int64_t between(int64_t low, int64_t high)
    {
        return low + static_cast<int64_t>(below(static_cast<uint64_t>(high - low) + 1));
    }

    // True with the given chance in parts per million.
    bool chance(uint32_t perMillion) { return below(1'000'000) < perMillion; }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    template <typename Container>
    const auto& pick(const Container& items)
    {
        return items[static_cast<size_t>(below(std::size(items)))];
    }

    // A new generator whose draws do not disturb this one's sequence beyond one value.
    Rng fork() { return Rng(next()); }

private:
    __extension__ typedef unsigned __int128 Wide;
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state_[4];
};

}  // namespace ostrel::sample
