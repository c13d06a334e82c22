#pragma once

// The steps and state sections of `ostrel-kit model`: each family of steps lives in a file of
// its own and registers itself here, as the subcommands do with the dispatcher.

#include "ostrelkit/base/DateRange.h"
#include "tools/kit/Output.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QUndoStack;

namespace ostrel {
class AppModel;
class MemoryClipboard;
class Pools;
}

namespace ostrel::kit {

// What a step works on: the model and the services the tool made it over.
struct ModelContext {
    AppModel& model;
    Pools& pools;
    // Where the file choosers' answers point (--save-dir); none: choosers are cancelled.
    std::optional<std::filesystem::path> saveDir;
    // The main window's and the Settings window's undo stacks.
    QUndoStack* undoStack = nullptr;
    QUndoStack* settingsUndoStack = nullptr;
    // The model's clipboard, kept in memory, and the texts it announced and alerted so far.
    MemoryClipboard* clipboard = nullptr;
    std::vector<std::string> announcements;
    std::vector<std::pair<std::string, std::string>> alerts;  // title, message
};

struct ModelStep {
    std::string name;
    std::vector<std::string> arguments;  // what each argument is, for usage errors and --help
    std::function<void(ModelContext&, std::span<const std::string> arguments)> run;
};

std::vector<ModelStep>& modelSteps();

// One part of the JSON object printed after each step, added under its own keys.
using ModelSection = std::function<void(const ModelContext&, Json& out)>;

std::vector<ModelSection>& modelSections();

struct ModelStepRegistration {
    ModelStepRegistration(std::vector<ModelStep> steps, ModelSection section = {});
};

bool parseBool(const std::string& text);
Date parseDay(const std::string& text);
Json jsonRange(const std::optional<DateRange>& range);
// A text as a JSON string, none as null.
Json optionalText(const std::optional<std::string>& text);

}  // namespace ostrel::kit
