#pragma once

// The rule engine over one text: a normalized body, a few bodies joined, or a single text
// such as a prompt. `run()` walks a fixed table of one row per category; each row has a
// cheap gate on the text's profile and a rule group that does the real matching.
//
// Contract of every rule group: it reads the scan, appends hits of its own row's category
// (never removing or changing earlier ones), reports only non-empty ranges inside `ns`,
// never reports anything in `context` (which only lets a keyword count), and keeps no
// state between scans.

#include "ostrelkit/DetectorRegex.h"
#include "ostrelkit/IntRange.h"
#include "ostrelkit/SecretCategory.h"
#include "ostrelkit/SecretCategorySet.h"
#include "ostrelkit/Text.h"
#include "ostrelkit/TextProfile.h"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel {

// One finding of a scan: a range of the scanned text and its category.
struct DetectorHit {
    IntRange range;
    SecretCategory category = SecretCategory::password;

    bool operator==(const DetectorHit&) const = default;
};

// Whether `range` overlaps or lies within `within` units of one of `ranges`; ranges that
// touch are near for any `within` of 0 or more.
bool isNear(IntRange range, std::span<const IntRange> ranges, int64_t within);

// A scan borrows its texts and profiles: they must outlive it. It is owned by one thread
// for the duration of `run()`.
struct DetectorScan {
    U16View ns;
    std::optional<U16View> context;  // the previous message, normalized
    SecretCategorySet enabled;
    std::vector<DetectorHit> hits;
    const TextProfile& profile;
    const TextProfile* contextProfile = nullptr;

    DetectorScan(U16View ns, std::optional<U16View> context, SecretCategorySet enabled, const TextProfile& profile,
                 const TextProfile* contextProfile)
        : ns(ns), context(context), enabled(enabled), profile(profile), contextProfile(contextProfile)
    {
    }

    // Words that show a text is about authenticator secrets; the recovery-key row's gate
    // and its rule group share them.
    static constexpr std::string_view authenticatorWords[] = {"secret", "setup", "2fa", "authenticator",
                                                              "totp",   "otp",   "seed", "mfa"};

    // Runs the table; the findings are left in `hits`, in row order.
    void run();

    // Whether `keyword` matches near `range` of `ns`, or anywhere in `context`.
    bool keywordNear(IntRange range, const DetectorRegex& keyword, int64_t within) const;

    // Appends a hit unless its range is empty, negative or outside `ns`.
    void report(IntRange range, SecretCategory category);

    // ---- Rule groups, one per row of the table.
    void cards();
    void ssns();
    void bank();
    void ids();
    void passwords();
    void keys();
    void recoveryKeys();
    void seeds();
    void standingCodes();

    // ---- Standing codes: expressions paired with their pre-check words, and the test
    // that rejects a captured value. `codeReject` may be absent (nothing is rejected).
    static std::span<const DetectorRegex* const> codeRules();
    static std::span<const std::vector<std::string_view>> codeRuleWords();
    static const DetectorRegex* codeReject();
    // The loop of the standing-code row over any such lists.
    void codeRuleLoop(std::span<const DetectorRegex* const> rules, std::span<const std::vector<std::string_view>> words,
                      const DetectorRegex* reject);

    // ---- Passwords.
    void passwordAfter(IntRange trigger);
    void takeValue(int64_t position, bool strict);
    void i18nPasswords();
    // Whether a string looks like a password rather than a word, an amount or a link.
    static bool plausibleSecret(U16View text);
    // The closing marks, then the opening marks, trimmed from both ends; lower-cased.
    static U16String plainValue(U16View text);
    // Whether the range ends at the end of the text or before a line feed or carriage return.
    static bool isWholeLine(U16View text, IntRange range);
    // Words that are never a password.
    static const std::unordered_set<U16String>& notAValue();
    static const std::unordered_set<U16String>& aboutPassword();
    static const std::unordered_set<U16String>& fillerAfterValue();
};

}  // namespace ostrel
