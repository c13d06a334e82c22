#pragma once

// Small builders shared by the detector tests: message records with a guid, a time and a
// speaker, and conversions between the UTF-8 of the tests and the UTF-16 of the detectors.

#include "ostrelkit/DetectedSecret.h"
#include "ostrelkit/MessageRecord.h"
#include "ostrelkit/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

inline MessageRecord message(std::optional<std::string> guid, std::string text, double seconds = 0,
                             std::string speaker = "Them", bool invisibleInk = false)
{
    return MessageRecord(std::move(guid), Date{1700000000.0 + seconds}, std::move(speaker), speaker == "Them",
                         "iMessage", std::move(text), false, {}, {}, invisibleInk);
}

// The text of a range of a UTF-8 text counted in UTF-16 units.
inline std::string slice(const std::string& utf8, IntRange range)
{
    const U16String text = toUtf16(utf8);
    return toUtf8(U16View(text).substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length())));
}

}  // namespace ostrel::test
