/*
 * Loads the conversation list in a fixed order: probe the file, open and check the database, read
 * the list rows, then the contacts, whose names feed both the label resolution and the list.
 * Failures of the probe or the database leave as exceptions, while a contacts failure is logged
 * and the load goes on with empty contacts.
 */
#include "ostrelkit/conversations/ConversationLoader.h"

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/messagesdb/MessagesAccessError.h"

#include <exception>
#include <memory>

namespace ostrel::ConversationLoader {
namespace {

const Log& log()
{
    // Made on first use; the language guarantees that threads arriving together still make just
    // one.
    static const Log loaderLog("loader");
    return loaderLog;
}

// granted tells contacts that were read but are empty from contacts that could not be read.
struct Contacts {
    ContactsMap::ContactInfo info;
    std::optional<std::string> ownerName;
    bool granted = false;
};

Contacts readContacts(const Source& source, const std::string& region)
{
    Contacts contacts;
    try {
        contacts.info = ContactsMap::buildContactInfo(
            region, ContactsMap::ContactsSources{source.environment, source.contactsFile, source.addressBook});
        contacts.ownerName = contacts.info.ownerName;
        contacts.granted = true;
    } catch (const std::exception& error) {
        // Without contacts the list still builds, with numbers and addresses for names.
        log().info(std::string("loader: contacts unavailable \u2014 showing numbers (") + error.what() + ")");
        // An exception may come after info was filled, so everything is reset together and granted
        // cannot disagree with the rest.
        contacts = Contacts{};
    }
    return contacts;
}

}  // namespace

Result load(GroupStitch stitch, const Source& source)
{
    // An empty probe function stands for the real probe; setting one replaces the access check
    // alone, and the same path is still opened below.
    const MessagesAccess::AccessProbe probe =
        source.probe ? source.probe(source.database) : MessagesAccess::probeChatDB(source.database);
    if (probe != MessagesAccess::AccessProbe::ok)
        throw MessagesAccessError(probe, source.database);

    // On any error below the connection goes with the last owner, before the error leaves.
    auto db = std::make_shared<ChatDatabase>(source.database);
    // The check comes before the first list query, so an unsuitable file ends the load here.
    db->preflight();
    auto reading = std::make_shared<const Conversations::ListReading>(Conversations::read(*db));

    // One region serves the contacts, the labels, the list and the result, so numbers are matched
    // under the same rules throughout.
    const std::string region = source.region.value_or(ContactsMap::currentRegion());
    Contacts contacts = readContacts(source, region);
    std::map<int64_t, std::string> resolved =
        ContactsMap::resolve(reading->handleLabels, contacts.info.names, region).resolved;

    // A copy in text order, needed by the list and again by the result.
    const TextSet owner(contacts.info.ownerIdentifiers.begin(), contacts.info.ownerIdentifiers.end());
    std::vector<Conversation> conversations =
        Conversations::list(*reading, contacts.info.names, contacts.info.contactIDs, owner, stitch, region);

    log().info("loader: " + std::to_string(conversations.size()) +
               " conversations, contacts=" + (contacts.granted ? "true" : "false"));

    // The moves wait until here because resolving the labels and building the list both read the
    // contact names. A braced list is evaluated left to right, and the moves take different
    // members of contacts.
    return Result{std::move(db),
                  std::move(resolved),
                  contacts.granted,
                  std::move(conversations),
                  std::move(contacts.info.avatars),
                  std::move(contacts.info.names),
                  People{std::move(contacts.info.contactIDs), owner, std::move(contacts.ownerName), region},
                  std::move(reading)};
}

}  // namespace ostrel::ConversationLoader
