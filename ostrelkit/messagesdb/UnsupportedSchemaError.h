#pragma once

// The error for a file that lacks tables or columns every read needs.

#include "ostrelkit/messagesdb/SchemaProblem.h"

#include <stdexcept>
#include <vector>

namespace ostrel {

// The file lacks tables or columns without which no conversation can be read.
class UnsupportedSchemaError : public std::runtime_error {
public:
    explicit UnsupportedSchemaError(std::vector<SchemaProblem> problems);

    const std::vector<SchemaProblem>& problems() const { return problems_; }

    // "Unsupported Messages database — missing " and the problems joined by ", ".
    static std::string describe(const std::vector<SchemaProblem>& problems);

private:
    std::vector<SchemaProblem> problems_;
};

}  // namespace ostrel
