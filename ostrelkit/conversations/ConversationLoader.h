#pragma once

// The one call that loads what the sidebar shows, and the display helpers of a conversation.

#include "ostrelkit/contacts/AddressBook.h"
#include "ostrelkit/contacts/ContactPhoto.h"
#include "ostrelkit/contacts/DesktopAddressBook.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/GroupStitch.h"
#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptNames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class ChatDatabase;
namespace Conversations {
struct ListReading;
}

// Everything the sidebar needs in one call: the open database, the resolved labels, the
// contacts and the conversation list; and the small display functions every view of a
// conversation uses.
namespace ConversationLoader {

// What the owner is called, with the region the load matched numbers in.
struct People {
    std::map<std::string, std::string> contactIDs;  // normalized handle → contact card
    TextSet ownerIdentifiers;                        // the owner's own handles
    std::optional<std::string> ownerName;
    std::string region;

    // "Me" with the owner's name as its one alias; empty without a name.
    Transcript::KnownNames ownerNames() const;

    bool operator==(const People&) const = default;
};

struct Result {
    std::shared_ptr<ChatDatabase> db;                // open, handed over for later reads
    std::map<int64_t, std::string> resolvedLabels;   // every handle row: a contact's name, else as stored
    bool contactsGranted = false;
    std::vector<Conversation> conversations;         // in list order
    std::map<std::string, ContactPhoto> avatars;     // normalized handle → photo; empty without contacts
    std::map<std::string, std::string> contacts;     // normalized handle → name; empty without contacts
    People people;
    // What the list was built from, to build it again with other names.
    std::shared_ptr<const Conversations::ListReading> listReading;
};

// Where a load reads from. The defaults are the user's own: the database under the home
// folder, the contacts that the process's environment names (OSTREL_CONTACTS alone, else
// the desktop's address book with the data folder's contacts.vcf), the region of the
// locale and the real access probe.
struct Source {
    using Probe = std::function<MessagesAccess::AccessProbe(const std::filesystem::path&)>;

    std::filesystem::path database = MessagesAccess::chatDBURL();
    // The contacts file the user chose, read in place of the default one.
    std::optional<std::filesystem::path> contactsFile;
    std::optional<std::string> region;
    Probe probe;
    // Names OSTREL_CONTACTS and the default contacts file.
    std::reference_wrapper<const Environment> environment = Environment::process();
    std::reference_wrapper<const AddressBook> addressBook = DesktopAddressBook::desktop();
};

// Probes and opens the database, checks its schema, reads the handle labels and the
// contacts, resolves the labels and builds the list. Throws MessagesAccessError when the
// probe finds no readable file, ChatDatabaseFileError for a file that is not one SQLite
// may be given, UnsupportedSchemaError for a file it cannot read conversations from, and
// database errors as they come; the connection is released before an error leaves.
// Contacts never end a load: without them names are the handles.
// Blocks: call it off the interface thread.
Result load(GroupStitch stitch, const Source& source = {});

// A North American number written with its country code, in any punctuation, as
// "(415) 555-0100"; every other text unchanged.
std::string prettyNumber(std::string_view text);

// A group's title: its name when it has one, else up to three labels joined with ", "
// and " +N" for the labels left out.
std::string composedGroupName(const std::optional<std::string>& groupName, const std::vector<std::string>& labels);
// The same from the group's current members; its display name when that gives nothing.
std::string composedGroupName(const Conversation& conversation);

// The photo of the first of the conversation's identifiers that has one.
std::optional<ContactPhoto> avatar(const Conversation& conversation,
                                   const std::map<std::string, ContactPhoto>& avatars);

// One face of a group's avatar.
struct ClusterMember {
    int64_t id = 0;                       // the participant's handle row
    std::optional<ContactPhoto> photo;
    std::string label;                    // the participant's label, else its display number

    bool operator==(const ClusterMember&) const = default;
};

// Up to three current members of a group, in roster order; none for a one-to-one.
std::vector<ClusterMember> clusterMembers(const Conversation& conversation,
                                          const std::map<std::string, ContactPhoto>& avatars);

}  // namespace ConversationLoader
}  // namespace ostrel
