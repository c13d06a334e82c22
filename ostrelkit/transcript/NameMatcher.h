#pragma once

// Finds the known names in a body of an anonymized render, for their aliases.

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptNames.h"

#include <unicode/regex.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The known names of one anonymized render: finds every occurrence of a person's name, or
// of a distinctive word of it, in a body and yields its replacement by that person's alias
// ("[name]" when the name or word belongs to more than one person). Names that are also
// common words ("Will", "Grace") match only in the letter case written in the known names.
// Immutable once built; all known names share two compiled expressions.
class NameMatcher {
public:
    NameMatcher(const Transcript::AliasMap& aliases, const Transcript::KnownNames& knownNames);

    // The name substitutions of a body, by start and, at one start, longest first.
    std::vector<BodySplice::Substitution> substitutions(U16View body) const;

    // Whether a speaker label may be replaced in bodies: not "Me", "Them" or a neutral
    // "Member " label with a number, and holding at least one letter.
    static bool isAliasableName(std::string_view label);

    // Names that are also common words, in lower case.
    static const std::set<std::string, std::less<>>& commonWordNames();

    // A lower-cased name or name word to its alias, matched in any letter case.
    const std::map<std::string, std::string>& aliasByLowercased() const { return aliasByLowercased_; }
    // A name or name word that is also a common word, as written, to its alias.
    const std::map<std::string, std::string>& aliasByExact() const { return aliasByExact_; }

    // The alternation of the names, longest first, each escaped character by character and
    // bordered by anything but a letter or a number; nothing when there are no names.
    static std::u16string pattern(const std::vector<std::string>& names, bool caseInsensitive);

private:
    static std::shared_ptr<const icu::RegexPattern> regex(const std::map<std::string, std::string>& names,
                                                          bool caseInsensitive);

    std::map<std::string, std::string> aliasByLowercased_;
    std::map<std::string, std::string> aliasByExact_;
    std::shared_ptr<const icu::RegexPattern> anyCase_;
    std::shared_ptr<const icu::RegexPattern> exactCase_;
};

}  // namespace ostrel
