#pragma once

// The words of the sample databases: message texts from one word to long paragraphs,
// emoji, links, other languages, and the sensitive items a real history holds (card
// numbers, one-time codes, addresses...). Everything is drawn from an `Rng`.

#include "tools/sampledb/Random.h"

#include <string>
#include <string_view>

namespace ostrel::sample {

enum class Sensitive {
    TestCardNumber,     // a well-known test number such as 4111 1111 1111 1111
    CardNumber,         // a generated number that passes the Luhn check
    OneTimeCode,
    EmailAddress,
    PhoneNumber,
    StreetAddress,
    WifiPassword,
    Iban,
};
inline constexpr int sensitiveKindCount = 8;

// An ordinary message: mostly short, sometimes a paragraph, with emoji, links, line
// breaks and now and then another language.
std::string messageText(Rng& rng);
std::string shortReply(Rng& rng);
std::string longText(Rng& rng);
std::string foreignText(Rng& rng);
std::string linkUrl(Rng& rng);
std::string emoji(Rng& rng);
std::string caption(Rng& rng);           // a few words that go with a photo
std::string transcription(Rng& rng);     // what a voice message says, as speech recognition writes it
std::string sensitiveText(Sensitive kind, Rng& rng);
std::string groupName(Rng& rng);
std::string customTapbackEmoji(Rng& rng);

// Card numbers: `length` digits starting with `prefix`, the last one the Luhn check digit.
std::string luhnNumber(Rng& rng, std::string_view prefix, int length);
bool passesLuhn(std::string_view digits);   // digits only, spaces ignored
// An IBAN with correct check digits for a country code and its basic bank account number.
std::string iban(std::string_view country, std::string_view bban);

struct PersonName {
    std::string_view given;
    std::string_view family;
};
PersonName personName(uint64_t index);     // distinct for the first few thousand indexes
std::string_view companyName(uint64_t index);

}  // namespace ostrel::sample
