#pragma once

// The kinds of flagged items, with the raw values that name them in the user's settings.

#include "ostrelkit/base/CategoryCases.h"

#include <optional>
#include <string_view>

namespace ostrel {

// The raw values name the categories in the user's settings ("sensitive.detector."
// followed by the raw value).
enum class SecretCategory {
    password,
    ssn,
    creditCard,
    seedPhrase,
    apiKey,
    standingCode,
    bankAccount,
    idNumber,
    recoveryKey,
    invisibleInk,
};

inline constexpr CategoryCases<SecretCategory, 10> secretCategoryCases{{{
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
}}};

inline constexpr auto allSecretCategories = secretCategoryCases.all();

// The case's name, which is also its stored form ("password").
constexpr std::string_view rawValue(SecretCategory category) { return secretCategoryCases.rawValue(category); }
// The case of exactly that name (letter case counts), or nothing.
constexpr std::optional<SecretCategory> secretCategoryFromRawValue(std::string_view rawValue)
{
    return secretCategoryCases.fromRawValue(rawValue);
}

}  // namespace ostrel

template <>
struct std::hash<ostrel::SecretCategory> : ostrel::CategoryHash<ostrel::SecretCategory> {};
