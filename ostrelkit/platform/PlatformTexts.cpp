#include "ostrelkit/platform/PlatformTexts.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// Original text → Linux text. Keep the original byte for byte: it is the lookup key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> rewordings{{
    {"Contacts access denied. Grant access in System Settings \u2192 Privacy & Security \u2192 Contacts.",
     "Contacts access denied. Put a readable vCard file at ~/.local/share/org.ostrel.Ostrel/contacts.vcf "
     "(under $XDG_DATA_HOME when that is set) or name one in OSTREL_CONTACTS."},
}};

}  // namespace

std::string_view platformText(std::string_view original)
{
    for (const auto& [macText, linuxText] : rewordings)
        if (macText == original)
            return linuxText;
    return original;
}

}  // namespace ostrel
