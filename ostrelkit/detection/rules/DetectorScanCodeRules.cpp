#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

void DetectorScan::standingCodes()
{
    codeRuleLoop(codeRules(), codeRuleWords(), codeReject());
}

void DetectorScan::codeRuleLoop(std::span<const DetectorRegex* const> rules,
                                std::span<const std::vector<std::string_view>> words, const DetectorRegex* reject)
{
    const size_t count = std::min(rules.size(), words.size());
    for (size_t i = 0; i < count; ++i) {
        // The expressions at positions 2 and 3 also catch codes written in other
        // languages, whose labels carry accents the ASCII pre-check words cannot see.
        const bool runs = profile.hasAny(words[i]) || ((i == 2 || i == 3) && profile.nonASCII);
        if (!runs)
            continue;
        for (const RegexMatch& match : rules[i]->matches(ns)) {
            const auto code = match.group(1);
            if (!code)
                continue;
            const U16View value = ns.substr(static_cast<size_t>(code->lower), static_cast<size_t>(code->length()));
            if (reject && reject->matchesAnywhere(value))
                continue;
            report(*code, SecretCategory::standingCode);
        }
    }
}

}  // namespace ostrel
