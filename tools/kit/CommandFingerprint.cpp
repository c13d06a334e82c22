// fingerprint: the redaction fingerprint of a text under a given key.

#include "ostrelkit/base/Hex.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/base/Text.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// Reads the digits in pairs and stops at the first pair with a character that is not hexadecimal.
// Comparing lengths afterwards catches both a bad digit and an odd count: 64 good digits give 32
// bytes and 32 * 2 = 64, but 63 digits give 31 bytes and 62 is not 63.
FingerprintKey parseKey(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]), low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        // The first digit is the high half of the byte: "af" gives 10 << 4 | 15 = 175.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    const auto key = bytes.size() * 2 == hex.size() ? FingerprintKey::fromBytes(bytes) : std::nullopt;
    if (!key)
        throw UsageError("--key takes 64 hexadecimal digits (32 bytes)");
    return *key;
}

int runFingerprint(std::span<const std::string> args)
{
    const Arguments arguments(args, {"key"});
    const auto keyText = arguments.option("key");
    if (!keyText)
        throw UsageError("missing --key");
    const FingerprintKey key = parseKey(*keyText);
    const std::string& text = arguments.positional(0, "TEXT");
    if (arguments.positionals().size() > 1)
        throw UsageError("one TEXT only");
    // The range counts UTF-16 units, not the bytes of the argument, and spans the whole text. One
    // emoji outside the basic plane makes it 0 to 2.
    const U16String units = toUtf16(text);
    std::cout << RedactionSet::fingerprint(units, IntRange{0, static_cast<int64_t>(units.size())}, key) << '\n';
    return 0;
}

const Registration fingerprintRegistration{Command{
    "fingerprint", "--key HEX TEXT",
    "the redaction fingerprint of TEXT: HMAC-SHA256 under the 32-byte key HEX of its UTF-16LE units, in hex", runFingerprint}};

}  // namespace
}  // namespace ostrel::kit
