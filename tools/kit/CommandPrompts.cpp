// prompts: the built-in prompt library and the user's saved prompts, one JSON object a line.

#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// Prints the built-in prompts first and the saved ones after them; the "origin" key tells the two
// apart. The saved ones are only read here, so a run changes nothing in the store.
int runPrompts(std::span<const std::string> args)
{
    const Arguments arguments(args, {"data-dir"});
    if (!arguments.positionals().empty())
        throw UsageError("no positional arguments");

    for (const Prompt& prompt : PromptLibrary::shared().prompts) {
        Json line{{"origin", "ostrel"}};
        // update() overwrites equal keys, so an "origin" among the prompt's own fields would
        // replace the one set above.
        line.update(prompt.toJson());
        writeLine(std::cout, line);
    }

    // Read only: an unusable file is reported and left exactly as it is.
    const auto folder = arguments.option("data-dir");
    // --data-dir picks the store in that folder; otherwise the process environment decides where
    // the standard store is.
    const PromptStore store = folder ? PromptStore::inFolder(*folder) : PromptStore::standard(Environment::process());
    const auto contents = store.read();
    for (const SavedPrompt& saved : contents.prompts)
        writeLine(std::cout, Json{{"origin", "mine"},
                                  {"id", saved.id.text()},
                                  {"name", saved.name},
                                  {"displayName", saved.displayName()},
                                  {"text", saved.text},
                                  {"kind", rawValue(saved.kind)},
                                  {"created", isoDateText(saved.created)},
                                  {"changed", isoDateText(saved.changed)}});
    // Goes to stderr so that stdout stays pure JSON Lines. The exit code remains 0, as the
    // built-in prompts have been printed all the same.
    if (contents.unusable)
        std::cerr << "The prompts file " << store.url().string()
                  << " cannot be used; the application sets it aside at the next change.\n";
    return 0;
}

const Registration promptsRegistration{Command{
    "prompts", "[--data-dir DIR]",
    "the built-in prompts and the saved prompts (DIR/MyPrompts.json, default the application's data folder), "
    "as JSON Lines",
    runPrompts}};

}  // namespace
}  // namespace ostrel::kit
