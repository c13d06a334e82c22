#pragma once

// A constant ICU regular expression of the detectors. The pattern is compiled once, on
// first use from any thread; matching goes through one matcher per thread and pattern,
// reset onto a read-only alias of the caller's UTF-16 text, so nothing is copied and no
// matcher is shared between threads. Matches are collected before they are returned, so a
// caller may run the same expression again while it walks them. One search stops after a
// fixed amount of work, so no text can hold the detector up.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace ostrel {

// One match: the whole match and up to four capture groups, in UTF-16 units of the text.
struct RegexMatch {
    static constexpr size_t maxGroups = 5;
    std::array<IntRange, maxGroups> groups{};
    std::array<bool, maxGroups> present{};

    IntRange range() const { return groups[0]; }
    // A group that did not take part in the match (or that the pattern lacks) is absent.
    std::optional<IntRange> group(size_t index) const
    {
        if (index >= maxGroups || !present[index])
            return std::nullopt;
        return groups[index];
    }
};

class DetectorRegex {
public:
    // Registers the expression; nothing is compiled yet. Expressions live for the whole
    // program (namespace-scope constants), which the registry relies on.
    explicit DetectorRegex(std::u16string_view pattern);
    ~DetectorRegex();
    DetectorRegex(const DetectorRegex&) = delete;
    DetectorRegex& operator=(const DetectorRegex&) = delete;

    std::u16string_view source() const { return pattern_; }

    // Every match over the whole text.
    std::vector<RegexMatch> matches(U16View text) const;
    // Every match inside [from, to) with ICU's default region bounds: opaque (look-around
    // does not see outside the region) and anchoring (^ and $ match at its ends).
    std::vector<RegexMatch> matches(U16View text, int64_t from, int64_t to) const;
    std::optional<RegexMatch> firstMatch(U16View text) const;
    std::optional<RegexMatch> firstMatch(U16View text, int64_t from, int64_t to) const;
    bool matchesAnywhere(U16View text) const;
    // Each match inside [from, to), as `matches` finds them, until `visit` returns false.
    // `visit` must not run this same expression.
    void forEachMatch(U16View text, int64_t from, int64_t to,
                      const std::function<bool(const RegexMatch&)>& visit) const;

    // Compiles the pattern now; a pattern that does not compile stops the program.
    void compile() const;

    // Every expression constructed so far, for the test that compiles them all.
    static std::vector<const DetectorRegex*> registered();

private:
    template <class Visit>
    void run(U16View text, int64_t from, int64_t to, Visit&& visit) const;

    std::u16string_view pattern_;
    size_t slot_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<icu::RegexPattern> compiled_;
};

}  // namespace ostrel
