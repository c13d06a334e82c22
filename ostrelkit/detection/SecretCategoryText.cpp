/*
 * Keeps the singular, the plural and the symbol of a category together in one switch, from which
 * both public functions take their part.
 */
#include "ostrelkit/detection/SecretCategoryText.h"

namespace ostrel {
namespace {

// The views point at string literals, so they outlive the Words value; reviewSymbol relies on this
// when it returns one from a temporary.
struct Words {
    std::string_view one;
    std::string_view many;
    std::string_view symbol;
};

Words words(SecretCategory category)
{
    switch (category) {
    case SecretCategory::password: return {"password", "passwords", "key"};
    case SecretCategory::ssn: return {"Social Security number", "Social Security numbers", "person.text.rectangle"};
    case SecretCategory::creditCard: return {"card number", "card numbers", "creditcard"};
    case SecretCategory::seedPhrase: return {"seed phrase", "seed phrases", "bitcoinsign.circle"};
    case SecretCategory::apiKey: return {"API key", "API keys", "key.horizontal"};
    case SecretCategory::standingCode: return {"door or PIN code", "door or PIN codes", "lock.rectangle"};
    case SecretCategory::bankAccount: return {"bank account", "bank accounts", "building.columns"};
    case SecretCategory::idNumber: return {"ID number", "ID numbers", "person.crop.rectangle"};
    case SecretCategory::recoveryKey: return {"recovery key", "recovery keys", "lifepreserver"};
    case SecretCategory::invisibleInk: return {"Invisible Ink message", "Invisible Ink messages", "sparkles"};
    }
    // Reached only by a value that is none of the enumerators, which still gets neutral wording.
    return {"item", "items", "questionmark"};
}

}  // namespace

std::string foundNoun(SecretCategory category, int64_t count)
{
    const Words w = words(category);
    // Just 1 takes the singular, so a count of 0 gives "passwords".
    return std::string(count == 1 ? w.one : w.many);
}

std::string_view reviewSymbol(SecretCategory category)
{
    return words(category).symbol;
}

}  // namespace ostrel
