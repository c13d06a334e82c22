#pragma once

// The names of a transcript: the alias map of anonymized speakers and the known names.

#include <map>
#include <string>
#include <vector>

namespace ostrel::Transcript {

// A speaker label (or known-name key) to its anonymous label "P1", "P2", …; empty when
// names are not anonymized. Labels are looked up exactly as the records carry them.
using AliasMap = std::map<std::string, std::string>;

// A speaker label to the full names known for that person.
using KnownNames = std::map<std::string, std::vector<std::string>>;

}  // namespace ostrel::Transcript
