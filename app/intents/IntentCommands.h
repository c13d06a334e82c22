#pragma once

// Serves the command line's actions inside the running application: reads the
// arguments, runs the action against the model and answers with the exit status and the
// text for standard output and standard error. Copies and opens run one at a time, in the
// order they came, in the queue they share with the Quick Copy panel's copies; listing
// conversations and showing Quick Copy run at once.

#include "app/intents/ConversationQuery.h"
#include "app/intents/IntentCommandLine.h"
#include "app/intents/IntentModel.h"
#include "app/model/CopyQueue.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class IntentCommands {
public:
    struct Reply {
        int status = IntentCommandLine::exitDone;
        std::string out;
        std::string err;
        bool operator==(const Reply&) const = default;
    };
    using Respond = std::function<void(Reply)>;
    // The model to act on; none while the application has not made it.
    using ModelSource = std::function<std::shared_ptr<IntentModel>()>;

    // Shows Quick Copy, or hides it while it shows; none: the application cannot yet.
    using QuickCopy = std::function<void()>;

    explicit IntentCommands(ModelSource source, std::shared_ptr<CopyQueue> queue = std::make_shared<CopyQueue>(),
                            QuickCopy quickCopy = {});

    // Answers through `respond` once the action has ended (at once for usage errors).
    void run(const QStringList& arguments, Respond respond);
    // Whether a copy or an open is running or waiting.
    bool busy() const;

    // `conversations`' output: one JSON object a line, {"id":…,"name":…}.
    static std::string jsonLines(const std::vector<ConversationEntity>& entities);
    static std::string copiedSentence(const std::string& name, const std::string& target);

private:
    ModelSource source_;
    std::shared_ptr<CopyQueue> queue_;
    QuickCopy quickCopy_;
};

}  // namespace ostrel
