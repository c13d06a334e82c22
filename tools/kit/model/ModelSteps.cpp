/*
 * Holds the lists of model steps and state sections, and the parsing and JSON helpers that steps
 * share. Registration objects fill the lists, and the model command then looks steps up by name
 * and runs the sections in list order.
 */
#include "tools/kit/model/ModelSteps.h"

#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "tools/kit/Command.h"

namespace ostrel::kit {

std::vector<ModelStep>& modelSteps()
{
    // Created on the first call, so a registration object in another file can add to it during
    // static initialization, whatever the order of the files.
    static std::vector<ModelStep> steps;
    return steps;
}

std::vector<ModelSection>& modelSections()
{
    static std::vector<ModelSection> sections;
    return sections;
}

ModelStepRegistration::ModelStepRegistration(std::vector<ModelStep> steps, ModelSection section)
{
    for (ModelStep& step : steps)
        modelSteps().push_back(std::move(step));
    // A family of steps may come without a section; calling an empty std::function would throw.
    if (section)
        modelSections().push_back(std::move(section));
}

bool parseBool(const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    throw UsageError("expected true or false, not \"" + text + "\"");
}

Date parseDay(const std::string& text)
{
    // A full timestamp is tried first, then a bare day.
    if (const std::optional<Date> date = parseIsoDate(text))
        return *date;
    if (const std::optional<Date> day = TargetCatalog::day(text))
        return *day;
    throw UsageError("expected a date as 2024-03-01 or 2024-03-01T12:00:00Z, not \"" + text + "\"");
}

Json jsonRange(const std::optional<DateRange>& range)
{
    if (!range)
        return nullptr;
    return Json{{"lower", isoDate(range->lower)}, {"upper", isoDate(range->upper)}};
}

Json optionalText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json();
}

}  // namespace ostrel::kit
