#pragma once

// Small builders shared by the detector tests: message records with a guid, a time and a
// speaker, conversions between the UTF-8 of the tests and the UTF-16 of the detectors, and
// a table runner for one rule group.

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

inline MessageRecord message(std::optional<std::string> guid, std::string text, double seconds = 0,
                             std::string speaker = "Them", bool invisibleInk = false)
{
    const bool fromThem = speaker == "Them";
    return {.guid = std::move(guid),
            .date = Date{1700000000.0 + seconds},
            .speaker = std::move(speaker),
            .isTarget = fromThem,
            .service = "iMessage",
            .text = std::move(text),
            .isInvisibleInk = invisibleInk};
}

// The text of a range of a UTF-8 text counted in UTF-16 units.
inline std::string slice(const std::string& utf8, IntRange range)
{
    const U16String text = toUtf16(utf8);
    return toUtf8(U16View(text).substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length())));
}

// The texts that one category's row reports in a text, in hit order; the optional context
// is the message before it.
inline std::vector<std::string> scanFound(const std::string& utf8, SecretCategory category,
                                          const std::optional<std::string>& context = std::nullopt)
{
    const U16String text = toUtf16(utf8);
    const TextProfile profile(text, true);
    std::optional<U16String> before;
    std::optional<TextProfile> beforeProfile;
    if (context) {
        before = toUtf16(*context);
        beforeProfile.emplace(*before, true);
    }
    DetectorScan scan(text, before ? std::optional<U16View>(*before) : std::nullopt, {category}, profile,
                      beforeProfile ? &*beforeProfile : nullptr);
    scan.run();
    std::vector<std::string> found;
    for (const DetectorHit& hit : scan.hits) {
        EXPECT_EQ(hit.category, category) << utf8;
        found.push_back(toUtf8(U16View(text).substr(static_cast<size_t>(hit.range.lower),
                                                    static_cast<size_t>(hit.range.length()))));
    }
    return found;
}

// A text, the texts expected to be reported in it, and the message before it if any.
struct ScanCase {
    std::string text;
    std::vector<std::string> found;
    std::optional<std::string> context = std::nullopt;
};

inline void expectScans(SecretCategory category, const std::vector<ScanCase>& cases)
{
    for (const ScanCase& c : cases)
        EXPECT_EQ(scanFound(c.text, category, c.context), c.found)
            << c.text << (c.context ? " | context: " + *c.context : std::string());
}

}  // namespace ostrel::test
