#pragma once

// What the main window shows while the model starts up and waits for messages.

#include "ostrelkit/messagesdb/SchemaProblem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct ModelPhase {
    enum class Kind { checking, needsAccess, loadingConversations, ready, noDatabase, empty, downloading, unsupported, failed };

    Kind kind = Kind::checking;
    int64_t messageCount = 0;             // downloading: the message watermark
    std::vector<SchemaProblem> problems;  // unsupported
    std::string message;                  // failed: the error's description

    static ModelPhase checking() { return {}; }
    static ModelPhase of(Kind kind) { return ModelPhase{kind, 0, {}, {}}; }
    static ModelPhase downloading(int64_t messageCount) { return ModelPhase{Kind::downloading, messageCount, {}, {}}; }
    static ModelPhase unsupported(std::vector<SchemaProblem> problems)
    {
        return ModelPhase{Kind::unsupported, 0, std::move(problems), {}};
    }
    static ModelPhase failed(std::string message) { return ModelPhase{Kind::failed, 0, {}, std::move(message)}; }

    bool is(Kind other) const { return kind == other; }
    bool operator==(const ModelPhase&) const = default;

    // "checking", "downloading(5000)", "failed(…)": for logs and the model tool.
    std::string text() const;
};

}  // namespace ostrel
