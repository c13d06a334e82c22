/*
 * Turns one set of command-line arguments into a reply. Usage errors and help are answered before
 * the model is asked for; the rest needs it and otherwise ends as not ready. Listings reply from
 * the callback of the runner's list wait, while opens and copies become queue jobs that reply
 * first and then call next to let the queue go on.
 */
#include "app/intents/IntentCommands.h"

#include "app/intents/IntentRunner.h"
#include "app/intents/OstrelIntentError.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

// Leaves standard output empty, so a script reading it never takes the sentence for data.
IntentCommands::Reply failure(const OstrelIntentError& error)
{
    return {IntentCommandLine::exitFailed, {}, error.message() + "\n"};
}

}  // namespace

// The queue must not be null, since run() and busy() use it unchecked; an empty source or
// quickCopy is answered as not ready.
IntentCommands::IntentCommands(ModelSource source, std::shared_ptr<CopyQueue> queue, QuickCopy quickCopy)
    : source_(std::move(source)), queue_(std::move(queue)), quickCopy_(std::move(quickCopy))
{
}

std::string IntentCommands::jsonLines(const std::vector<ConversationEntity>& entities)
{
    std::string out;
    for (const ConversationEntity& entity : entities) {
        nlohmann::ordered_json line;
        line["id"] = entity.id;
        line["name"] = entity.name;
        // Indent -1 keeps the object on one line, and a line break inside a name is escaped, so
        // one line is one conversation. Invalid UTF-8 is replaced; the default handler would
        // throw.
        out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string IntentCommands::copiedSentence(const std::string& name, const std::string& target)
{
    return "Copied your conversation with " + name + ". Paste it into " + target + ".";
}

void IntentCommands::run(const QStringList& arguments, Respond respond)
{
    const IntentCommandLine::Command command = IntentCommandLine::parse(arguments);
    if (const auto* usage = std::get_if<IntentCommandLine::Usage>(&command)) {
        respond({IntentCommandLine::exitUsage, {}, IntentCommandLine::usageText(*usage)});
        return;
    }
    if (std::holds_alternative<IntentCommandLine::Help>(command)) {
        respond({IntentCommandLine::exitDone, IntentCommandLine::helpText(), {}});
        return;
    }
    std::shared_ptr<IntentModel> model = source_ ? source_() : nullptr;
    if (!model) {
        respond(failure(OstrelIntentError::of(OstrelIntentError::Kind::appNotReady)));
        return;
    }

    if (std::holds_alternative<IntentCommandLine::QuickCopy>(command)) {
        // As the key does: at once, beside any copy under way; the panel waits for the list.
        if (!quickCopy_)
            return respond(failure(OstrelIntentError::of(OstrelIntentError::Kind::appNotReady)));
        quickCopy_();
        // A default Reply is exitDone with both texts empty.
        respond({});
        return;
    }
    if (const auto* find = std::get_if<IntentCommandLine::Find>(&command)) {
        // loadList keeps only a reference while it polls, so the captured shared_ptr keeps the
        // model alive. The text is copied because command is gone once run() returns.
        IntentRunner::loadList(*model, [model, text = find->text, respond](std::optional<OstrelIntentError> error) {
            if (error)
                return respond(failure(*error));
            const std::vector<Conversation>& list = model->conversations();
            respond({IntentCommandLine::exitDone,
                     jsonLines(text ? ConversationQuery::matching(*text, list) : ConversationQuery::suggested(list)), {}});
        });
        return;
    }
    if (const auto* lookup = std::get_if<IntentCommandLine::Lookup>(&command)) {
        IntentRunner::loadList(*model, [model, ids = lookup->ids, respond](std::optional<OstrelIntentError> error) {
            if (error)
                return respond(failure(*error));
            respond({IntentCommandLine::exitDone, jsonLines(ConversationQuery::entitiesFor(ids, model->conversations())), {}});
        });
        return;
    }
    if (const auto* open = std::get_if<IntentCommandLine::Open>(&command)) {
        queue_->enqueue([model, id = open->id, respond](std::function<void()> next) {
            // The runner is a temporary, gone before the wait ends; its callback holds its own
            // share of the model. An id not in the list still replies with success, as open passes
            // no outcome.
            IntentRunner(model).open(id, [respond, next] {
                respond({});
                next();
            });
        });
        return;
    }
    // The other six alternatives have returned by here. A new one without its own branch above
    // would make this get throw.
    const auto& copy = std::get<IntentCommandLine::Copy>(command);
    queue_->enqueue([model, copy, respond](std::function<void()> next) {
        // The outcome arrives after the runner has put the user's target and plan back, so next()
        // starts no job on borrowed settings.
        IntentRunner(model).copy(copy.id, copy.preset, copy.targetID, [respond, next](IntentRunner::CopyOutcome outcome) {
            if (const auto* error = std::get_if<OstrelIntentError>(&outcome))
                respond(failure(*error));
            else {
                const auto& copied = std::get<IntentRunner::Copied>(outcome);
                respond({IntentCommandLine::exitDone, copiedSentence(copied.name, copied.target) + "\n", {}});
            }
            next();
        });
    });
}

bool IntentCommands::busy() const
{
    return queue_->busy();
}

}  // namespace ostrel
