#pragma once

// The reader of keyed archives (binary or XML property lists) for app-message payloads.

#include "ostrelkit/archives/ArchiveValue.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

// Reads NSKeyedArchiver archives (binary or XML property lists) as app-message payloads
// need them: only NSDictionary, NSArray, NSString, NSNumber, NSData and NSURL (and their
// NSMutable subclasses) decode; NSUUID, NSDate, NSValue, NSAttributedString and
// NSMutableAttributedString decode as blank placeholders; any other class fails the
// whole decode, as a secure unarchiver with that class list does.
class KeyedArchive {
public:
    KeyedArchive() = delete;

    // A reference chain deeper than this, or an archive that expands to more values than
    // `maxValues`, does not decode: shared objects could otherwise multiply without end.
    static constexpr int maxDepth = 64;
    static constexpr size_t maxValues = 100000;

    // The root object ($top.root), or nothing when the payload does not decode.
    static std::optional<ArchiveValue> decodeRoot(std::span<const uint8_t> payload);
    // The root when it is a dictionary whose keys are all strings.
    static std::optional<ArchiveValue::Dictionary> rootDictionary(std::span<const uint8_t> payload);
};

}  // namespace ostrel
