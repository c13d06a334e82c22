/*
 * Loads the prompt library from a JSON resource beside the installed program and falls back to the
 * built-in prompts whenever that fails. Decoding is all or nothing, so a list is never partly
 * loaded.
 */
#include "ostrelkit/prompts/PromptLibrary.h"

#include "ostrelkit/platform/WholeFile.h"

namespace ostrel {

std::optional<std::vector<Prompt>> PromptLibrary::decode(std::string_view json)
{
    // The false turns off exceptions; malformed text gives a discarded value instead.
    const auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto list = value.find("prompts");
    if (list == value.end() || !list->is_array())
        return std::nullopt;
    std::vector<Prompt> prompts;
    for (const auto& element : *list) {
        auto prompt = Prompt::fromJson(element);
        if (!prompt)
            return std::nullopt;  // one bad prompt rejects the whole resource
        prompts.push_back(std::move(*prompt));
    }
    return prompts;
}

PromptLibrary PromptLibrary::load(const std::filesystem::path& resourceFolder)
{
    if (resourceFolder.empty())
        return PromptLibrary{builtin()};
    const WholeFile file = WholeFile::read(resourceFolder / resourceName);
    // A valid but empty list also falls through to the built-in prompts.
    if (file.outcome == WholeFile::Outcome::read)
        if (auto prompts = decode(file.bytes); prompts && !prompts->empty())
            return PromptLibrary{std::move(*prompts)};
    return PromptLibrary{builtin()};
}

std::filesystem::path PromptLibrary::installedResourceFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // Goes up two levels: /usr/bin/app gives /usr/share/ostrel.
    return executable.parent_path().parent_path() / "share" / "ostrel";
}

const PromptLibrary& PromptLibrary::shared()
{
    // Loaded once, on first use; later changes to the resource are not seen by this process.
    static const PromptLibrary library = load(installedResourceFolder());
    return library;
}

}  // namespace ostrel
