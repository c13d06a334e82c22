// The model subcommand's steps over prompts, redactions and the main undo stack, and the
// state they show.

#include "app/model/AppModel.h"
#include "tools/kit/Command.h"
#include "tools/kit/model/ModelSteps.h"

#include <QUndoStack>

#include <charconv>

namespace ostrel::kit {
namespace {

// Qt gives an empty text when there is nothing to undo or redo; it is printed as null.
Json undoText(const QString& text)
{
    return text.isEmpty() ? Json() : Json(text.toStdString());
}

// Shows the prompt, the redactions by message guid, the armed unredact and the undo stack. The
// steps below change these, so a script can compare the state before and after a step.
void addPromptState(const ModelContext& context, Json& out)
{
    const AppModel& model = context.model;
    const std::optional<Prompt>& prompt = model.selectedPrompt();
    out["prompt"] = prompt ? Json{{"id", prompt->id}, {"title", prompt->title}, {"fillIn", prompt->fillIn}} : Json();
    out["promptBody"] = optionalText(model.renderedPromptBody());

    Json redactions = Json::object();
    // Each guid maps to either the string "whole" or an array of [lower, upper] pairs, so a reader
    // of this JSON must accept both types.
    for (const auto& [guid, held] : model.redactions().byGuid()) {
        Json ranges = Json::array();
        bool whole = false;
        for (const Redaction& redaction : held) {
            if (redaction.range)
                ranges.push_back(Json::array({redaction.range->lower, redaction.range->upper}));
            else
                whole = true;
        }
        // One redaction without a range covers the message, so it wins over any ranges held beside
        // it. Ranges 3-7 and 10-12 print as [[3,7],[10,12]]; with a whole redaction added, the
        // value is just "whole".
        redactions[guid] = whole ? Json("whole") : ranges;
    }
    out["redactions"] = redactions;
    out["userRedactions"] = model.userRedactions();
    out["redactionNotice"] = optionalText(model.redactionNotice());
    // A null `armedUnredact` means nothing is armed. An object whose `range` is null means that a
    // redaction of a whole message is.
    if (const auto& armed = model.armedUnredact()) {
        const Redaction& redaction = armed->redaction;
        out["armedUnredact"] =
            Json{{"guid", redaction.guid},
                 {"range", redaction.range ? Json::array({redaction.range->lower, redaction.range->upper}) : Json()}};
    } else
        out["armedUnredact"] = Json();
    // A null here means the context has no stack, while an object holding two nulls means a stack
    // with nothing to undo or redo.
    out["undo"] = context.undoStack != nullptr ? Json{{"undo", undoText(context.undoStack->undoText())},
                                                      {"redo", undoText(context.undoStack->redoText())}}
                                               : Json();
}

// Reads one end of a range. `argument` is the full text the user typed, passed along just for the
// error message.
int64_t parseOffset(std::string_view text, const std::string& argument)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` stops at the first character it cannot use, so the end is compared too: in
    // "5-7-9" the upper part "7-9" would otherwise pass as 7. An empty part or a number too large
    // for 64 bits sets the error, and "3--5" gives -5, caught by the sign test.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError("\"" + argument + "\" is not GUID or GUID:LO-HI with offsets from 0");
    return value;
}

// GUID, or GUID:LO-HI with a range of UTF-16 positions of the body. The guid may hold
// colons itself, so the range is taken after the last one, when it reads as a range.
Redaction parseRedaction(const std::string& argument)
{
    const size_t colon = argument.rfind(':');
    if (colon != std::string::npos) {
        const std::string_view range = std::string_view(argument).substr(colon + 1);
        const size_t dash = range.find('-');
        // Text after the colon that has other characters, or no dash past its first place, is
        // taken as part of the guid: "a:b" is a whole guid, while "a:b:3-7" is guid "a:b" with
        // range 3-7. Text that passes this test is committed to being a range, so "a:12-" throws
        // and does not fall back to a guid.
        if (dash != std::string_view::npos && dash > 0 &&
            range.find_first_not_of("0123456789-") == std::string_view::npos) {
            const int64_t lower = parseOffset(range.substr(0, dash), argument);
            const int64_t upper = parseOffset(range.substr(dash + 1), argument);
            // The upper end is exclusive, so 4-4 covers nothing and is refused.
            if (upper <= lower)
                throw UsageError("the range of \"" + argument + "\" is empty");
            return Redaction{argument.substr(0, colon), IntRange{lower, upper}};
        }
    }
    return Redaction{argument, std::nullopt};
}

// Makes every check before it touches the model, so a refused argument leaves the redactions and
// the undo stack as they were.
void redact(AppModel& model, const std::string& argument)
{
    const Redaction redaction = parseRedaction(argument);
    const auto& messages = model.selectedMessages();
    if (!messages)
        throw UsageError("no conversation is open");
    const MessageRecord* record = messages->record(redaction.guid);
    if (record == nullptr)
        throw UsageError("no message \"" + redaction.guid + "\" in the open conversation");
    // The offsets are UTF-16 positions, so the text is measured in that form and not in bytes. An
    // upper end equal to the length is allowed: for "hello", 0-5 passes and 0-6 is refused.
    if (redaction.range && redaction.range->upper > static_cast<int64_t>(toUtf16(record->text).size()))
        throw UsageError("the range of \"" + argument + "\" ends past the message's text");
    // Adds to a copy of the current set, so earlier redactions are kept and the model receives the
    // change as one commit.
    RedactionSet set = model.redactions();
    set.add(redaction);
    model.commitRedactions(std::move(set), "Redact");
}

// Gives "undo" and "redo" a reference they can use at once, and turns a missing stack into a usage
// error.
QUndoStack& mainStack(const ModelContext& context)
{
    if (context.undoStack == nullptr)
        throw UsageError("the model has no undo stack");
    return *context.undoStack;
}

const ModelStepRegistration promptsRegistration(
    {
        {"prompt", {"a prompt id or none"},
         [](ModelContext& c, auto a) {
             // "none" is handled before the lookup, so it clears the prompt and is not searched
             // for as an id.
             if (a[0] == "none") {
                 c.model.setPrompt(std::nullopt);
                 return;
             }
             const std::optional<Prompt> prompt = c.model.prompt(a[0]);
             if (!prompt)
                 throw UsageError("no built-in or saved prompt \"" + a[0] + "\"");
             c.model.setPrompt(prompt);
         }},
        {"redact", {"GUID or GUID:LO-HI"}, [](ModelContext& c, auto a) { redact(c.model, a[0]); }},
        {"redact-all", {}, [](ModelContext& c, auto) { c.model.redactAllDetected(); }},
        {"undo", {}, [](ModelContext& c, auto) { mainStack(c).undo(); }},
        {"redo", {}, [](ModelContext& c, auto) { mainStack(c).redo(); }},
    },
    addPromptState);

}  // namespace
}  // namespace ostrel::kit
