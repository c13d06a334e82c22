/*
 * Makes the people of a sample history and the address book cards for them. makePeople derives
 * names and traits from a person's index, mostly by remainders, so a larger count extends the list
 * without changing the people before; the random generator supplies only the shared identifiers
 * there. contactCards then turns the finished list into cards and draws from the generator for
 * photos. Both advance the caller's generator, so the order and number of draws are part of the
 * result.
 */
#include "tools/sampledb/People.h"

#include "tools/sampledb/PortraitJpeg.h"
#include "tools/sampledb/SampleText.h"

#include <cstdarg>
#include <cstdio>

namespace ostrel::sample {
namespace {

constexpr int usAreaCodes[] = {415, 212, 312, 617, 206, 303, 512, 702, 305, 404,
                               213, 718, 202, 503, 612, 919, 614, 480, 971, 808};

// The attribute makes the compiler check the arguments against the pattern. Output beyond 63
// characters is cut; the phone patterns here stay well below that.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...)
{
    char buffer[64];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// Lower-case ASCII for an e-mail address: accented Latin letters lose their accent,
// anything else is dropped.
std::string asciiLower(std::string_view text)
{
    // The two tables are matched by position, so a new letter has to go into both at the same
    // place.
    static constexpr std::string_view from[] = {"á", "Á", "é", "è", "ë", "í", "ó", "ö", "ő", "ú", "ü", "ñ", "ç"};
    static constexpr char to[] = {'a', 'a', 'e', 'e', 'e', 'i', 'o', 'o', 'o', 'u', 'u', 'n', 'c'};
    std::string out;
    // Works on UTF-8 bytes. An unlisted character disappears byte by byte, since its remaining
    // bytes match neither the ASCII tests nor the start of a listed letter. "Ana-Zoë" gives
    // "anazoe".
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
            ++i;
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
            ++i;
            continue;
        }
        bool mapped = false;
        for (size_t k = 0; k < std::size(from); ++k) {
            if (text.substr(i).starts_with(from[k])) {
                out += to[k];
                i += from[k].size();
                mapped = true;
                break;
            }
        }
        if (!mapped)
            ++i;
    }
    return out;
}

// Numbers come from ranges set aside for fiction (555-01xx in North America, 07700 900xxx
// in the UK); the Hungarian ones are made up.
void assignPhone(Person& p, int serial)
{
    // The remainder picks one of eight spellings. In each, the address book writes the same number
    // differently from the handle, so comparing the plain strings finds no match.
    const int form = serial % 8;
    const int n = serial;  // one number per person, whatever its form
    if (form <= 2) {
        // Skip 415 555-0100, the owner's own number.
        const int slot = n + 1 + n / 99;
        const int area = usAreaCodes[(slot / 100) % std::size(usAreaCodes)];
        const int line = 100 + slot % 100;
        const std::string e164 = format("+1%d555%04d", area, line);
        if (form == 0) {
            p.phone = e164;
            p.phoneUncanonicalized = format("(%d) 555-%04d", area, line);
            p.phoneInContacts = format("(%d) 555-%04d", area, line);
        } else if (form == 1) {
            p.phone = format("(%d) 555-%04d", area, line);
            p.phoneInContacts = format("+1 %d 555 %04d", area, line);
        } else {
            p.phone = format("%d-555-%04d", area, line);
            p.phoneInContacts = e164;
        }
    } else if (form <= 5) {
        // 37 and 1000 share no factor, so a thousand serials in a row give different endings.
        // Serial 3 gives 111 and so +447700900111.
        const int line = 900000 + (n * 37) % 1000;
        if (form == 3) {
            p.phone = format("+447700%06d", line);
            p.phoneInContacts = format("07700 %06d", line);
        } else if (form == 4) {
            p.phone = format("+44 7700 %06d", line);
            p.phoneInContacts = format("+447700%06d", line);
        } else {
            p.phone = format("07700 %06d", line);
            p.phoneInContacts = format("+44 7700 %06d", line);
        }
    } else {
        // The result has exactly seven digits, which the split into three and four relies on.
        // Serial 6 gives 1047514, written +36301047514 for the handle and +36 30 104 7514 in the
        // address book.
        const int line = 1000000 + (n * 7919) % 9000000;
        if (form == 6) {
            p.phone = format("+3630%07d", line);
            p.phoneInContacts = format("+36 30 %03d %04d", line / 10000, line % 10000);
        } else {
            p.phone = format("+36 30 %03d %04d", line / 10000, line % 10000);
            p.phoneInContacts = format("06 30 %03d %04d", line / 10000, line % 10000);
        }
    }
}

Blob madeUpJpeg(Rng& rng)
{
    // The same draws as ever, so that everything generated after a photo stays as it was;
    // they choose the picture's colours and shape, the first also its size.
    const int drawn = static_cast<int>(rng.between(120, 260));
    std::vector<uint8_t> looks;
    looks.reserve(static_cast<size_t>(drawn));
    for (int i = 0; i < drawn; ++i)
        looks.push_back(static_cast<uint8_t>(rng.below(256)));
    // The side is 96, 144, 192, 240 or 288, all multiples of eight, so portraitJpeg does not round
    // it. A draw of 123 leaves remainder 3 and gives 240.
    return portraitJpeg(looks, 96 + drawn % 5 * 48);
}

}  // namespace

std::string uuid(Rng& rng)
{
    const uint64_t high = rng.next();
    const uint64_t low = rng.next();
    char buffer[40];
    // Two digits are not fully random: 0x4000 sets version 4, and 0x8000 with 14 random bits makes
    // the variant digit 8, 9, A or B.
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(0x4000 | (high & 0x0FFF)),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return buffer;
}

std::vector<Person> makePeople(int count, Rng& rng)
{
    std::vector<Person> people;
    int phoneSerial = 0;
    constexpr std::string_view domains[] = {"example.com", "mail.example.org", "icloud.example.net"};
    for (int i = 0; i < count; ++i) {
        Person p;
        p.index = i;
        const PersonName name = personName(static_cast<uint64_t>(i));
        p.givenName = std::string(name.given);
        p.familyName = std::string(name.family);
        const bool emailOnly = i % 10 == 9;
        // People with only an e-mail address use up no serial: person 9 has no phone, so person 10
        // gets serial 9.
        if (!emailOnly)
            assignPhone(p, phoneSerial++);
        // Besides the e-mail-only people, indexes ending in 1 or 6 get an address next to their
        // phone. From 40 on the index is appended, so a name that comes round again still gets its
        // own address.
        if (emailOnly || i % 5 == 1) {
            const std::string local = asciiLower(p.givenName) + "." + asciiLower(p.familyName) +
                                      (i >= 40 ? std::to_string(i) : std::string());
            p.email = local + "@" + std::string(domains[static_cast<size_t>(i) % std::size(domains)]);
            // Address books keep whatever case the person typed.
            p.emailInContacts = i % 2 ? p.givenName + "." + p.familyName + "@" +
                                            std::string(domains[static_cast<size_t>(i) % std::size(domains)])
                                      : *p.email;
            p.emailChat = !emailOnly;
            // This is the one draw from rng in this function, so changing the condition shifts
            // everything generated later.
            if (p.emailChat && i % 10 == 1)
                p.personCentricId = uuid(rng);
        }
        p.phoneOnSms = p.phone && (i == 0 || i % 6 == 2);
        p.inContacts = !(i > 0 && i % 9 == 4);
        if (i % 4 == 1)
            p.organization = std::string(companyName(static_cast<uint64_t>(i)));
        p.hasPhoto = i % 7 == 3;
        people.push_back(std::move(p));
    }
    return people;
}

std::vector<ContactCard> contactCards(const std::vector<Person>& people, Rng& rng)
{
    constexpr std::string_view phoneTypes[] = {"CELL", "CELL,VOICE", "HOME,VOICE", "WORK,VOICE", "IPHONE,CELL"};
    std::vector<ContactCard> cards;
    for (const auto& p : people) {
        // Skipping before the photo means that a person without a card draws nothing. Person 31
        // has hasPhoto set, as 31 % 7 is 3, but 31 % 9 is 4, so no picture is made.
        if (!p.inContacts)
            continue;
        ContactCard card;
        card.givenName = p.givenName;
        card.familyName = p.familyName;
        card.organization = p.organization;
        if (p.phoneInContacts)
            card.phones.push_back({std::string(phoneTypes[static_cast<size_t>(p.index) % std::size(phoneTypes)]),
                                   *p.phoneInContacts});
        if (p.emailInContacts)
            card.emails.push_back({p.index % 3 ? "INTERNET,HOME" : "INTERNET,WORK", *p.emailInContacts});
        if (p.hasPhoto)
            card.jpegPhoto = madeUpJpeg(rng);
        cards.push_back(std::move(card));
    }
    // People in the address book who never wrote; one with a number, one company only.
    cards.push_back({"Oskar", "Lindqvist", std::nullopt, {{"CELL", "+46 70 123 45 67"}}, {}, std::nullopt});
    // This card and the one above are filled by position, so they depend on the field order of
    // ContactCard. They are added even when people is empty.
    cards.push_back({"", "", std::string("Blue Harbor Dental"), {{"WORK,VOICE", "(503) 555-0199"}},
                     {{"INTERNET,WORK", "front.desk@blueharbor.example.com"}}, std::nullopt});
    return cards;
}

}  // namespace ostrel::sample
