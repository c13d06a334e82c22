#include "ostrelkit/contacts/ContactsMap.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/DesktopAddressBook.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/contacts/VCard.h"

#include <exception>
#include <optional>

namespace ostrel::ContactsMap {
namespace {

// The working maps of one build.
struct Maps {
    std::map<std::string, std::string> names;
    std::map<std::string, ContactPhoto> avatars;
    std::map<std::string, std::string> contactIDs;
    std::set<std::string> owner;
};

std::string displayName(const VCard& card)
{
    std::string name = card.givenName;
    if (!card.familyName.empty())
        name += (name.empty() ? "" : " ") + card.familyName;
    return name.empty() ? card.organization : name;
}

// The first card recorded for a handle keeps its name and identifier; a photo is taken
// from whichever card first has one, so a later card can fill in a missing photo.
void recordKey(const std::string& key, const std::string& name, const std::string& id,
               const std::optional<ContactPhoto>& photo, Maps& maps)
{
    if (!maps.names.contains(key)) {
        maps.names[key] = name;
        maps.contactIDs[key] = id;
    }
    if (photo && !maps.avatars.contains(key))
        maps.avatars.emplace(key, *photo);
}

void record(const VCard& card, const std::optional<ContactPhoto>& photo, std::string_view region, Maps& maps)
{
    const std::string name = displayName(card);
    if (name.empty())
        return;  // nothing to call this contact by
    for (const std::string& number : card.phoneNumbers)
        if (const auto key = normalizePhone(number, region))
            recordKey(*key, name, card.identifier, photo, maps);
    for (const std::string& address : card.emailAddresses)
        recordKey(emailKey(address), name, card.identifier, photo, maps);
}

// Records the cards in order; their photos are moved out.
void recordAll(std::vector<VCard>& cards, std::string_view region, Maps& maps)
{
    for (VCard& card : cards) {
        std::optional<ContactPhoto> photo;
        if (card.photo)
            photo.emplace(std::move(*card.photo));
        record(card, photo, region, maps);
    }
}

}  // namespace

ContactInfo buildContactInfo(std::span<const uint8_t> vcardData, std::string_view region)
{
    Maps maps;
    std::vector<VCard> cards = VCard::parse(vcardData);
    recordAll(cards, region, maps);
    return ContactInfo{std::move(maps.names), std::move(maps.avatars), std::move(maps.contactIDs), {}, {}};
}

ContactInfo buildContactInfo(const std::filesystem::path& vcardAt, std::string_view region)
{
    return buildContactInfo(std::span<const uint8_t>(readContactsFile(vcardAt)), region);
}

namespace {

std::string fullName(const VCard& card)
{
    return card.formattedName.empty() ? displayName(card) : card.formattedName;
}

// The contacts file's cards; nothing when there is no file or it may not be opened.
std::optional<std::vector<VCard>> fileCards(const std::filesystem::path& path)
{
    if (path.empty())
        return std::nullopt;
    std::vector<uint8_t> bytes;
    try {
        bytes = readContactsFile(path);
    } catch (const ContactsFileError& error) {
        const auto reason = error.reason();
        if (reason == ContactsFileError::Reason::missing || reason == ContactsFileError::Reason::notPermitted)
            return std::nullopt;
        throw;
    }
    return VCard::parse(std::span<const uint8_t>(bytes));
}

}  // namespace

ContactInfo buildContactInfo(std::string_view region, const ContactsSources& sources)
{
    const Environment& environment = sources.environment;
    if (const auto named = environment.variable("OSTREL_CONTACTS"); named && !named->empty()) {
        if (auto cards = fileCards(contactsFilePath(environment))) {
            Maps maps;
            recordAll(*cards, region, maps);
            return ContactInfo{std::move(maps.names), std::move(maps.avatars), std::move(maps.contactIDs), {}, {}};
        }
        throw ContactsError(ContactsError::Code::accessDenied);
    }

    std::optional<AddressBook::Reading> book = sources.addressBook.get().read(sources.stop);
    // Every GNOME desktop has an address book, most often an empty one: only one that holds
    // cards stands for the user's contacts, so that without them the user is still offered
    // a contacts file.
    if (book && book->cards.empty())
        book.reset();
    std::optional<std::vector<VCard>> file;
    try {
        file = fileCards(sources.file.value_or(contactsFilePath(environment)));
    } catch (const std::exception&) {
        // A broken file is the answer only when nothing else answered.
        if (!book)
            throw;
    }
    if (!book && !file)
        throw ContactsError(ContactsError::Code::accessDenied);

    Maps maps;
    std::optional<std::string> ownerName;
    if (book) {
        for (VCard& card : book->cards) {
            if (book->ownerIdentifier && card.identifier == *book->ownerIdentifier) {
                for (const std::string& number : card.phoneNumbers)
                    if (const auto key = normalizePhone(number, region))
                        maps.owner.insert(*key);
                for (const std::string& address : card.emailAddresses)
                    maps.owner.insert(emailKey(address));
                if (const std::string name = fullName(card); !name.empty())
                    ownerName = name;
            }
        }
        recordAll(book->cards, region, maps);
    }
    if (file)
        recordAll(*file, region, maps);
    return ContactInfo{std::move(maps.names), std::move(maps.avatars), std::move(maps.contactIDs),
                       std::move(maps.owner), std::move(ownerName)};
}

ContactInfo buildContactInfo(std::string_view region, const Environment& environment)
{
    const DesktopAddressBook book(environment);
    return buildContactInfo(region, ContactsSources{environment, std::nullopt, book});
}

bool requestAccess(const Environment& environment)
{
    return isReadableContactsFile(contactsFilePath(environment));
}

}  // namespace ostrel::ContactsMap
