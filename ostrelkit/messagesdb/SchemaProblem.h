#pragma once

// A table or column the file lacks, as the schema check reports it.

#include <optional>
#include <string>

namespace ostrel {

// A required or optional table or column that the file lacks.
struct SchemaProblem {
    std::string table;
    std::optional<std::string> column;  // absent when the whole table is missing

    // "message.guid", or "chat (missing table)".
    std::string description() const;

    bool operator==(const SchemaProblem&) const = default;
};

}  // namespace ostrel
