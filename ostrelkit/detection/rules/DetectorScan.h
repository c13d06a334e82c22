#pragma once

// The rule engine over one text: a normalized body, a few bodies joined, or a single text
// such as a prompt. `run()` walks a fixed table of one row per category; each row has a
// cheap gate on the text's profile and a rule group that does the real matching.
//
// Contract of every rule group: it reads the scan, appends hits of its own row's category
// (never removing or changing earlier ones), reports only non-empty ranges inside `ns`,
// never reports anything in `context` (which only lets a keyword count), and keeps no
// state between scans.

#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/TextProfile.h"

#include <cstdint>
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

    DetectorScan(U16View text, std::optional<U16View> previous, SecretCategorySet categories,
                 const TextProfile& textProfile, const TextProfile* previousProfile)
        : ns(text), context(previous), enabled(categories), profile(textProfile), contextProfile(previousProfile)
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

    // keywordNear for the many candidates of one rule: the keyword's matches in `ns` are
    // collected on the first question and the context searched at most once, so a text
    // full of candidates does not search itself again for each of them.
    class KeywordNear {
    public:
        KeywordNear(const DetectorScan& scan, const DetectorRegex& keyword) : scan_(scan), keyword_(keyword) {}
        bool operator()(IntRange range, int64_t within);

    private:
        const DetectorScan& scan_;
        const DetectorRegex& keyword_;
        std::optional<std::vector<IntRange>> ranges_;
        std::optional<bool> inContext_;
    };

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

    // ---- Keys: the vendor token forms inside the profile's long tokens; the forms, in
    // the order they are tried, for the test that runs each of them.
    void vendorKeys();
    static std::span<const std::u16string_view> vendorKeyForms();

    // ---- Government IDs: the national identifiers that `ids()` runs after the labelled
    // documents, and the test of a labelled document value.
    void idNumbers();
    static bool idValueOK(U16View value);

    // ---- Cards: the card numbers inside one candidate run of digits and separators.
    static std::vector<IntRange> cardWindows(U16View text, IntRange run);

    // ---- Validators. A digit sequence holds the values 0 to 9 in reading order; an input
    // of the wrong length or with a character a validator cannot use gives false.
    using Digits = std::vector<uint8_t>;
    // The ASCII digits of a range of `ns`; every other character is dropped.
    Digits digitsOf(IntRange range) const;
    static bool luhn(std::span<const uint8_t> digits);
    static bool issuerAccepts(std::span<const uint8_t> digits);
    static bool ssnShape(int64_t area, int64_t group, int64_t serial);
    // IBAN check digits; the text is already without spaces and in upper case.
    static bool mod97(U16View text);
    static bool abaRouting(std::span<const uint8_t> digits);
    static bool tfnValid(std::span<const uint8_t> digits);
    static bool verhoeff(std::span<const uint8_t> digits);
    static bool cpfValid(std::span<const uint8_t> digits);
    static bool nhsValid(std::span<const uint8_t> digits);
    static bool nirValid(U16View text);
    // A DNI (no prefix) or NIE (prefix X, Y or Z) number against its control letter.
    static bool dniLetterValid(U16View prefix, U16View number, U16View letter);
    static bool codiceFiscaleValid(U16View text);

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
