#pragma once

// The state of the open conversation's page.

#include <string>

namespace ostrel {

struct PageDetail {
    enum class Kind { none, loading, loaded, empty, failed };

    Kind kind = Kind::none;
    std::string message;  // failed: what went wrong

    static PageDetail of(Kind kind) { return PageDetail{kind, {}}; }
    static PageDetail failed(std::string message) { return PageDetail{Kind::failed, std::move(message)}; }

    bool is(Kind other) const { return kind == other; }
    bool operator==(const PageDetail&) const = default;

    std::string text() const;
};

}  // namespace ostrel
