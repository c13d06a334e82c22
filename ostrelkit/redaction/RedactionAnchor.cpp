/*
 * Converts an anchor to and from JSON, where a missing range means the whole message. Decoding is
 * all or nothing: one malformed field rejects the anchor instead of being dropped, so a damaged
 * range is not mistaken for a whole-message redaction.
 */
#include "ostrelkit/redaction/RedactionAnchor.h"

#include <cstdint>
#include <limits>

namespace ostrel {
namespace {

// Accepts integers only, so 3.0 is refused. Unsigned values are tested first because the library's
// is_number_integer is true for them too, and one above the int64_t maximum would change its value
// in the conversion.
std::optional<int64_t> integer(const nlohmann::json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::nullopt;
}

}  // namespace

nlohmann::json RedactionAnchor::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["guid"] = guid;
    if (range)
        object["range"] = nlohmann::json::array({range->lower, range->upper});
    if (fingerprint)
        object["fingerprint"] = *fingerprint;
    return object;
}

std::optional<RedactionAnchor> RedactionAnchor::fromJson(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto guid = value.find("guid");
    if (guid == value.end() || !guid->is_string())
        return std::nullopt;
    RedactionAnchor anchor{guid->get<std::string>(), std::nullopt, std::nullopt};

    if (const auto range = value.find("range"); range != value.end() && !range->is_null()) {
        if (!range->is_array() || range->size() != 2)
            return std::nullopt;
        const auto lower = integer((*range)[0]);
        const auto upper = integer((*range)[1]);
        // Equal bounds and negative ones pass here; whether a range fits its body is tested in
        // RedactionSet::resolve, which has the text.
        if (!lower || !upper || *lower > *upper)
            return std::nullopt;
        anchor.range = IntRange{*lower, *upper};
    }
    if (const auto fingerprint = value.find("fingerprint"); fingerprint != value.end() && !fingerprint->is_null()) {
        if (!fingerprint->is_string())
            return std::nullopt;
        anchor.fingerprint = fingerprint->get<std::string>();
    }
    return anchor;
}

}  // namespace ostrel
