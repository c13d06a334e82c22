#include "ostrelkit/detection/DetectorRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ostrel {
namespace {

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<const DetectorRegex*>& registry()
{
    static std::vector<const DetectorRegex*> all;
    return all;
}

std::atomic<size_t>& nextSlot()
{
    static std::atomic<size_t> slot{0};
    return slot;
}

// This thread's matchers, one per expression slot, made when the thread first uses it.
std::vector<std::unique_ptr<icu::RegexMatcher>>& threadMatchers()
{
    thread_local std::vector<std::unique_ptr<icu::RegexMatcher>> matchers;
    return matchers;
}

// Units of about ten thousand engine operations: far beyond what any ordinary search of a
// long message needs.
constexpr int32_t searchStepLimit = 10'000;

int32_t clampLength(size_t length)
{
    return static_cast<int32_t>(std::min<size_t>(length, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

DetectorRegex::DetectorRegex(std::u16string_view pattern) : pattern_(pattern), slot_(nextSlot()++)
{
    const std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

DetectorRegex::~DetectorRegex() = default;

std::vector<const DetectorRegex*> DetectorRegex::registered()
{
    const std::lock_guard lock(registryMutex());
    return registry();
}

void DetectorRegex::compile() const
{
    std::call_once(once_, [this] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        const icu::UnicodeString source(false, pattern_.data(), static_cast<int32_t>(pattern_.size()));
        compiled_.reset(icu::RegexPattern::compile(source, 0, parseError, status));
        if (U_FAILURE(status) || !compiled_) {
            // A constant pattern that does not compile is a fault of the program itself.
            std::fprintf(stderr, "ostrel: detector pattern does not compile (%s at offset %d): %s\n",
                         u_errorName(status), parseError.offset, toUtf8(pattern_).c_str());
            std::abort();
        }
    });
}

template <class Visit>
void DetectorRegex::run(U16View text, int64_t from, int64_t to, Visit&& visit) const
{
    compile();
    auto& matchers = threadMatchers();
    if (matchers.size() <= slot_)
        matchers.resize(slot_ + 1);
    auto& matcher = matchers[slot_];
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher) {
        matcher.reset(compiled_->matcher(status));
        if (U_FAILURE(status) || !matcher)
            std::abort();
        // A few of the expressions backtrack over long chains of name-like characters in
        // time that grows with the square of the chain. One search stops after a fixed
        // amount of work (counted in engine steps, so the same text always stops at the
        // same place) and reports the matches found before it.
        matcher->setTimeLimit(searchStepLimit, status);
    }
    const int32_t length = clampLength(text.size());
    const icu::UnicodeString alias(false, text.data(), length);
    matcher->reset(alias);
    const auto lower = static_cast<int32_t>(std::clamp<int64_t>(from, 0, length));
    const auto upper = static_cast<int32_t>(std::clamp<int64_t>(to, lower, length));
    if (lower != 0 || upper != length)
        matcher->region(lower, upper, status);
    const int32_t groupCount = std::min<int32_t>(matcher->groupCount(), RegexMatch::maxGroups - 1);
    while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
        RegexMatch match;
        for (int32_t g = 0; g <= groupCount; ++g) {
            const int32_t start = matcher->start(g, status);
            const int32_t end = matcher->end(g, status);
            if (U_FAILURE(status) || start < 0)
                continue;
            match.groups[static_cast<size_t>(g)] = IntRange{start, end};
            match.present[static_cast<size_t>(g)] = true;
        }
        if (!visit(match))
            break;
    }
    // Drop the reference to the caller's text before the alias goes away.
    static const icu::UnicodeString empty;
    status = U_ZERO_ERROR;
    matcher->reset(empty);
}

std::vector<RegexMatch> DetectorRegex::matches(U16View text) const
{
    return matches(text, 0, static_cast<int64_t>(text.size()));
}

std::vector<RegexMatch> DetectorRegex::matches(U16View text, int64_t from, int64_t to) const
{
    std::vector<RegexMatch> all;
    run(text, from, to, [&](const RegexMatch& match) {
        all.push_back(match);
        return true;
    });
    return all;
}

std::optional<RegexMatch> DetectorRegex::firstMatch(U16View text) const
{
    return firstMatch(text, 0, static_cast<int64_t>(text.size()));
}

std::optional<RegexMatch> DetectorRegex::firstMatch(U16View text, int64_t from, int64_t to) const
{
    std::optional<RegexMatch> first;
    run(text, from, to, [&](const RegexMatch& match) {
        first = match;
        return false;
    });
    return first;
}

void DetectorRegex::forEachMatch(U16View text, int64_t from, int64_t to,
                                 const std::function<bool(const RegexMatch&)>& visit) const
{
    run(text, from, to, visit);
}

bool DetectorRegex::matchesAnywhere(U16View text) const
{
    return firstMatch(text).has_value();
}

}  // namespace ostrel
