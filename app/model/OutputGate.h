#pragma once

// The one rule every output passes before a conversation leaves the application: go ahead,
// wait for the payload, warn about flagged items first, or refuse with a reason.

#include "app/model/ModelValues.h"
#include "ostrelkit/documents/ExportFormat.h"

#include <optional>
#include <string>

namespace ostrel {

struct OutputGate {
    // The kind of output being judged.
    struct Verb {
        enum class Kind { exportFile, copy, download, dragOut, quickCopy };
        Kind kind = Kind::copy;
        ExportFormat format = ExportFormat::txt;  // read only for exportFile

        static Verb exportFile(ExportFormat format) { return {Kind::exportFile, format}; }
        static Verb copy() { return {Kind::copy}; }
        static Verb download() { return {Kind::download}; }
        static Verb dragOut() { return {Kind::dragOut}; }
        static Verb quickCopy() { return {Kind::quickCopy}; }
        // The verb a main-window request is judged as.
        static Verb of(const PendingExport& request);

        // Whether the prompt leaves with this output, so its flagged items count too.
        bool carriesPrompt() const { return kind == Kind::copy || kind == Kind::download || kind == Kind::quickCopy; }
        bool operator==(const Verb& other) const
        {
            return kind == other.kind && (kind != Kind::exportFile || format == other.format);
        }
    };

    // Why an output cannot happen now.
    struct Block {
        enum class Kind { reason, preparingFile };
        Kind kind = Kind::reason;
        std::string reason;  // for `reason`: the sentence shown and spoken

        static Block because(std::string sentence) { return {Kind::reason, std::move(sentence)}; }
        static Block preparingFile() { return {Kind::preparingFile, {}}; }
        bool operator==(const Block&) const = default;
    };

    struct Decision {
        enum class Kind { proceed, notReady, warn, blocked };
        Kind kind = Kind::proceed;
        int warnCount = 0;  // for `warn`: the flagged items that would leave
        Block block;        // for `blocked`

        static Decision proceed() { return {Kind::proceed, 0, {}}; }
        static Decision notReady() { return {Kind::notReady, 0, {}}; }
        static Decision warn(int count) { return {Kind::warn, count, {}}; }
        static Decision blocked(Block block) { return {Kind::blocked, 0, std::move(block)}; }
        bool operator==(const Decision&) const = default;
    };

    bool outputPending = false;  // a render runs or the topic is still being typed
    bool preparingFile = false;  // an export file is being rendered now
    int transcriptFlags = 0;     // flagged items still visible in the rendered transcript
    int promptFlags = 0;         // flagged items in the rendered prompt; only for verbs that carry it
    std::optional<std::string> copyBlock;
    std::optional<std::string> saveBlock;

    // `acknowledged`: the user has seen the warning and chosen to go ahead.
    Decision decide(Verb verb, bool acknowledged) const;

    bool operator==(const OutputGate&) const = default;
};

}  // namespace ostrel
