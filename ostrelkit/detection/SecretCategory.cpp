/*
 * Converts between categories and their stored names by walking one table, so the two directions
 * agree as long as no category or name has two rows.
 */
#include "ostrelkit/detection/SecretCategory.h"

namespace ostrel {
namespace {

// The row count is fixed at 10: an extra row fails to compile, while a missing one would leave a
// default entry with an empty name.
constexpr std::array<std::pair<SecretCategory, std::string_view>, 10> names{{
    {SecretCategory::password, "password"},
    {SecretCategory::ssn, "ssn"},
    {SecretCategory::creditCard, "creditCard"},
    {SecretCategory::seedPhrase, "seedPhrase"},
    {SecretCategory::apiKey, "apiKey"},
    {SecretCategory::standingCode, "standingCode"},
    {SecretCategory::bankAccount, "bankAccount"},
    {SecretCategory::idNumber, "idNumber"},
    {SecretCategory::recoveryKey, "recoveryKey"},
    {SecretCategory::invisibleInk, "invisibleInk"},
}};

}  // namespace

std::string_view rawValue(SecretCategory category)
{
    for (const auto& [value, name] : names)
        if (value == category)
            return name;
    return "password";  // unreachable: every case is listed
}

std::optional<SecretCategory> secretCategoryFromRawValue(std::string_view rawValue)
{
    for (const auto& [value, name] : names)
        if (name == rawValue)
            return value;
    return std::nullopt;
}

}  // namespace ostrel
