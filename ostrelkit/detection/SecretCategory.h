#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace ostrel {

// The kinds of flagged items. The raw values name the categories in the user's settings
// ("sensitive.detector." followed by the raw value).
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

inline constexpr std::array<SecretCategory, 10> allSecretCategories{{
    SecretCategory::password,
    SecretCategory::ssn,
    SecretCategory::creditCard,
    SecretCategory::seedPhrase,
    SecretCategory::apiKey,
    SecretCategory::standingCode,
    SecretCategory::bankAccount,
    SecretCategory::idNumber,
    SecretCategory::recoveryKey,
    SecretCategory::invisibleInk,
}};

// The case's name, which is also its stored form ("password").
std::string_view rawValue(SecretCategory category);
// The case of exactly that name (letter case counts), or nothing.
std::optional<SecretCategory> secretCategoryFromRawValue(std::string_view rawValue);

}  // namespace ostrel

template <>
struct std::hash<ostrel::SecretCategory> {
    size_t operator()(ostrel::SecretCategory category) const noexcept
    {
        return std::hash<std::string_view>()(ostrel::rawValue(category));
    }
};
