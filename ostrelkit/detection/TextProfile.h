#pragma once

// A one-pass summary of a text that lets the detector rules skip texts that cannot hold
// what they look for: digit counts, the longest token, a lower-case ASCII copy for
// substring tests (with the set of its letter pairs, which answers most tests without a
// search), and counts of BIP-39 words.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TextProfile {
    // The value of every count in an ungated profile, so that every gate passes.
    static constexpr int64_t unbounded = (int64_t{1} << 61) - 1;

    int64_t digits = 0;            // ASCII digits 0 to 9
    int64_t bipWords = 0;          // words in the BIP-39 English list
    int64_t bipRun = 0;            // longest run of list words; one other word bridges two runs
    int64_t longestToken = 0;      // UTF-16 units between space, tab, line feed, carriage return
    std::vector<IntRange> longTokens;  // tokens of at least 15 units, in text order
    bool nonASCII = false;
    int64_t colons = 0;
    int64_t longestDigitRun = 0;
    // One byte per UTF-16 unit: ASCII lower-cased, 128 for anything above 127, so a word
    // never matches across a non-ASCII character.
    std::string lower;
    // The adjacent byte pairs of `lower`, each as one bit of 1,024 made of the low five bits
    // of both bytes: a word with a pair whose bit is clear is not in the text.
    std::array<uint64_t, 16> pairs{};
    bool open = false;             // ungated: every word test succeeds
    // Whether the rules may turn a text away by a quick test of their own (a missing
    // letter pair, no run long enough for a key) before an expression its gate let through.
    // Without, every such expression runs; the findings are the same either way.
    bool prechecks = true;

    TextProfile() = default;
    TextProfile(U16View text, bool gated, bool withPrechecks = true);

    // Substring tests on `lower`; words are lower-case ASCII.
    bool has(std::string_view word) const;
    bool hasAny(std::initializer_list<std::string_view> words) const;
    bool hasAny(std::span<const std::string_view> words) const;
    // For texts without non-ASCII characters (an ASCII word of a case-insensitive
    // expression can only match such a text where `lower` holds it), whether any of the
    // words is in the text; for all others, and without prechecks, true.
    bool asciiMayHold(std::initializer_list<std::string_view> words) const;

    bool operator==(const TextProfile&) const = default;
};

}  // namespace ostrel
