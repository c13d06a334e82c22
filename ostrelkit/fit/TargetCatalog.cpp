/*
 * Reads the catalogue of AI targets from JSON and falls back on the compiled-in one. `load` reads
 * the file and passes its bytes to `decode`, which works down through targets to plans; an absent
 * result at any of these levels travels back up and rejects the whole resource, so a catalogue is
 * never half read. `shared` keeps the result of one load for the process, and lookups go through
 * `target` and `defaultTarget`.
 */
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/base/JsonMembers.h"

#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/platform/WholeFile.h"

#include <nlohmann/json.hpp>
#include <unicode/timezone.h>

#include <limits>
#include <memory>

namespace ostrel {
namespace {

// An integer that fits in 64 signed bits; a fraction or a larger number is no integer.
std::optional<int64_t> integerMember(const nlohmann::json& object, const char* key)
{
    const auto* value = jsonMember(object, key);
    if (!value)
        return std::nullopt;
    // Must come before the signed test, which also holds for unsigned numbers: nlohmann stores a
    // parsed non-negative integer as unsigned, and a value above the signed maximum would come out
    // wrong.
    if (value->is_number_unsigned()) {
        const auto number = value->get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (value->is_number_integer())
        return value->get<int64_t>();
    // Fractions end here, even 5.0, which JSON parsing stores as floating point.
    return std::nullopt;
}

std::optional<PlanTier> decodePlan(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto plan = stringMember(value, "plan");
    const auto window = integerMember(value, "window");
    if (!plan || !window)
        return std::nullopt;
    return PlanTier{std::move(*plan), *window};
}

std::optional<ContextTarget> decodeTarget(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto id = stringMember(value, "id");
    auto name = stringMember(value, "name");
    const auto apiContext = integerMember(value, "apiContext");
    const auto* tiers = jsonMember(value, "pasteTiers");
    // All four members are required, but an empty tier array passes and gives a target without
    // plans.
    if (!id || !name || !apiContext || !tiers || !tiers->is_array())
        return std::nullopt;
    ContextTarget target{std::move(*id), std::move(*name), *apiContext, {}};
    for (const auto& element : *tiers) {
        auto plan = decodePlan(element);
        if (!plan)
            return std::nullopt;
        target.pasteTiers.push_back(std::move(*plan));
    }
    return target;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only, which `day` has checked; with at most four of them the value cannot
// overflow. "2026" builds up as 2, 20, 202, 2026.
int number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<Date> TargetCatalog::day(std::string_view text)
{
    // The length is tested first, so the fixed positions read here and below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !isDigit(text[i]))
            return std::nullopt;
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return startOfDay(number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2)), *zone);
}

std::optional<TargetCatalog> TargetCatalog::decode(std::string_view json)
{
    // With exceptions turned off, malformed text comes back as a discarded value.
    const auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto* list = jsonMember(value, "targets");
    if (!list || !list->is_array())
        return std::nullopt;
    TargetCatalog catalog;
    for (const auto& element : *list) {
        auto target = decodeTarget(element);
        if (!target)
            return std::nullopt;  // one bad target or plan rejects the whole resource
        catalog.targets.push_back(std::move(*target));
    }
    // A missing or null date is accepted and leaves `updated` empty.
    if (const auto* updated = jsonMember(value, "updated"); updated && !updated->is_null()) {
        // A date that is not text is a decoding error; text that is no date only loses the date.
        if (!updated->is_string())
            return std::nullopt;
        // "2026-10" has seven characters, so the catalogue decodes without a date.
        catalog.updated = day(updated->get<std::string>());
    }
    return catalog;
}

TargetCatalog TargetCatalog::load(const std::filesystem::path& resourceFolder)
{
    // An empty folder is skipped, because joining it with the file name would give a path relative
    // to the working directory.
    if (!resourceFolder.empty()) {
        const WholeFile file = WholeFile::read(resourceFolder / resourceName);
        // An empty target list decodes, so it is refused here and the built-in targets take over.
        if (file.outcome == WholeFile::Outcome::read)
            if (auto catalog = decode(file.bytes); catalog && !catalog->targets.empty())
                return std::move(*catalog);
    }
    return TargetCatalog{builtin(), day(builtinUpdated)};
}

const TargetCatalog& TargetCatalog::shared()
{
    // Initialised on the first call, and only once even when threads race; later changes to the
    // file show after a restart.
    static const TargetCatalog catalog = load(PromptLibrary::installedResourceFolder());
    return catalog;
}

// The reference can point into `targets`, so it must not outlive this catalogue or a change to
// that list.
const ContextTarget& TargetCatalog::defaultTarget() const
{
    if (const ContextTarget* chatgpt = target("chatgpt"))
        return *chatgpt;
    return targets.empty() ? builtin().front() : targets.front();
}

const ContextTarget* TargetCatalog::target(std::string_view id) const
{
    // With duplicate ids the first in list order wins.
    for (const ContextTarget& candidate : targets)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

}  // namespace ostrel
