/*
 * Decides which chats and handles belong to one person. group collects one-to-one summaries into
 * Person buckets, by contact card where there is one and by normalized identifier otherwise, and
 * turns each bucket into a Conversation. personKeys does the same for the handle rows behind group
 * chats, using Clusters to follow links through labels, person ids and cards. ownerAddresses
 * infers the owner's own addresses from how often they recur. Lookups use normalized text, so the
 * maps passed in must be keyed in that form.
 */
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/contacts/HandleNormalizer.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace ostrel::Conversations {
namespace {

// The chats of one person while the one-to-one chats are merged.
struct Person {
    std::set<int64_t> chatIDs;
    TextSet chatKeys;
    std::set<int64_t> handles;
    TextSet identifiers;
    TextSet legacy;
    // Starts at the lowest double so that the first summary passes the date test and sets the
    // number too.
    Date last{-std::numeric_limits<double>::max()};
    int64_t count = 0;
    // Stays empty until one of the person's addresses is found in the contacts; the first name
    // found is kept.
    std::optional<std::string> name;
    // The normalized address of the newest chat. It becomes the primary identifier, and the title
    // when no name is known.
    std::string number;
};

// Union-find over positions whose root is always the smallest position of its set.
class Clusters {
public:
    explicit Clusters(size_t n) : parent_(n)
    {
        std::iota(parent_.begin(), parent_.end(), size_t(0));
    }

    // Follows parents up to the root and then points the starting position straight at it, which
    // shortens later walks without changing the sets.
    size_t find(size_t i)
    {
        size_t root = i;
        while (parent_[root] != root)
            root = parent_[root];
        parent_[i] = root;
        return root;
    }

    // Joins the sets of the listed positions. An empty list or a single position changes nothing,
    // and the loop bound keeps front() from being called on an empty list.
    void link(const std::vector<size_t>& positions)
    {
        for (size_t k = 1; k < positions.size(); ++k) {
            const size_t a = find(positions.front());
            const size_t b = find(positions[k]);
            // Hanging the larger root under the smaller keeps the smallest position as root. After
            // linking {0, 2}, linking {1, 2} finds roots 1 and 0 and sets the parent of 1 to 0, so
            // the three share root 0.
            if (a != b)
                parent_[std::max(a, b)] = std::min(a, b);
        }
    }

private:
    std::vector<size_t> parent_;
};

}  // namespace

std::vector<Conversation> group(const std::vector<ChatDatabase::ConversationSummary>& summaries,
                                const Names& contacts, const ContactIDs& contactIDs,
                                const std::map<std::string, std::set<int64_t>>& handlesByIdentifier,
                                const TextSet& owner, std::string_view region)
{
    const HandleNormalizer normalize{std::string(region)};
    std::map<std::string, Person> people;
    for (const auto& summary : summaries) {
        // An empty identifier names nobody: taken as it is, it would pour every such chat
        // into one conversation, so the handle row stands in as for a missing one.
        const bool named = summary.identifier && !summary.identifier->empty();
        // With handle row 12 and no identifier, the raw key is "h12", so such chats merge only
        // when they share the handle row.
        const std::string raw = named ? *summary.identifier : "h" + std::to_string(summary.handleID);
        const std::string key = normalize(raw);
        std::optional<std::string> name;
        if (!contacts.empty())
            if (const auto found = contacts.find(key); found != contacts.end())
                name = found->second;
        // The "card:" prefix keeps card ids apart from plain addresses, which share this map as
        // keys.
        std::string bucket = key;
        if (!contactIDs.empty())
            if (const auto card = contactIDs.find(key); card != contactIDs.end())
                bucket = "card:" + card->second;  // every address of one card is one person

        Person& person = people[bucket];
        person.chatIDs.insert(summary.chatID);
        person.chatKeys.insert(chatKey(summary.guid, summary.chatID));
        person.handles.insert(summary.handleID);
        person.identifiers.insert(key);
        person.legacy.insert(legacyHandleKey(raw));
        person.count += summary.messageCount;
        if (!person.name)
            person.name = std::move(name);
        // On equal dates the later summary wins, so the date and the number come from the same
        // chat.
        if (summary.lastMessageDate >= person.last) {
            person.last = summary.lastMessageDate;
            person.number = key;
        }
    }

    std::vector<Conversation> conversations;
    conversations.reserve(people.size());
    for (auto& [bucket, person] : people) {
        // Widens the handles with every row whose label normalizes to one of the person's
        // addresses, including rows that no summary mentions.
        std::set<int64_t> targets = person.handles;
        for (const std::string& identifier : person.identifiers)
            if (const auto handles = handlesByIdentifier.find(identifier); handles != handlesByIdentifier.end())
                targets.insert(handles->second.begin(), handles->second.end());
        // Collects the other keys this person may be known by: the normalized addresses, the
        // legacy forms and the contact name.
        TextSet legacyIDs = person.identifiers;
        legacyIDs.insert(person.legacy.begin(), person.legacy.end());
        if (person.name)
            legacyIDs.insert(*person.name);
        // Every address has to be the owner's. One foreign address in the bucket makes it an
        // ordinary conversation.
        const bool noteToSelf =
            !person.identifiers.empty() && std::all_of(person.identifiers.begin(), person.identifiers.end(),
                                                       [&](const std::string& id) { return owner.contains(id); });
        // The id, the title and the legacy ids are taken before the initializer below moves the
        // sets and strings they are built from.
        std::string id = conversationID(person.chatKeys);
        std::string displayName = person.name ? *person.name : person.number;
        const bool isContact = person.name.has_value();
        conversations.push_back({.id = std::move(id),
                                 .legacyIDs = std::move(legacyIDs),
                                 .chatGUIDs = std::move(person.chatKeys),
                                 .displayName = std::move(displayName),
                                 .chatIDs = std::move(person.chatIDs),
                                 .targetHandles = std::move(targets),
                                 .identifiers = std::move(person.identifiers),
                                 .lastMessageDate = person.last,
                                 .messageCount = person.count,
                                 .primaryIdentifier = std::move(person.number),
                                 .isContact = isContact,
                                 .isNoteToSelf = noteToSelf});
    }
    std::sort(conversations.begin(), conversations.end(), inListOrder);
    return conversations;
}

// Gives every handle row a key, and rows linked directly or through a chain get the same one. If
// row 3 shares a label with row 8, and row 8 a person id with row 9, the three become one person.
std::map<int64_t, std::string> personKeys(const std::map<int64_t, std::string>& handleLabels,
                                          const std::map<int64_t, std::string>& personCentricIDs,
                                          const ContactIDs& contactIDs, std::string_view region)
{
    const HandleNormalizer normalize{std::string(region)};
    // Positions in ascending row id order, so the smallest position is the smallest row id.
    std::vector<int64_t> rows;
    std::vector<std::string> labels;
    rows.reserve(handleLabels.size());
    labels.reserve(handleLabels.size());
    for (const auto& [row, label] : handleLabels) {
        rows.push_back(row);
        labels.push_back(normalize(label));
    }

    std::map<std::string, std::vector<size_t>> byLabel, byPerson, byCard;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows without a label would otherwise be joined to each other through the empty text.
        // They can still be linked by person id below.
        if (labels[i].empty())
            continue;
        byLabel[labels[i]].push_back(i);
        if (const auto card = contactIDs.find(labels[i]); card != contactIDs.end())
            byCard[card->second].push_back(i);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (const auto pcid = personCentricIDs.find(rows[i]); pcid != personCentricIDs.end())
            byPerson[pcid->second].push_back(i);

    Clusters clusters(rows.size());
    // The order of the three maps does not matter, since joining sets gives the same result in any
    // order.
    for (const auto* links : {&byLabel, &byPerson, &byCard})
        for (const auto& [link, positions] : *links)
            clusters.link(positions);

    std::map<size_t, std::vector<size_t>> members;
    for (size_t i = 0; i < rows.size(); ++i)
        members[clusters.find(i)].push_back(i);

    std::map<int64_t, std::string> keys;
    for (const auto& [root, positions] : members) {
        // The key is the smallest label of the set in compareText order, so it does not depend on
        // row numbering. Empty labels are passed over, and a set without any label text falls back
        // to row ids.
        const std::string* smallest = nullptr;
        for (const size_t i : positions)
            if (!labels[i].empty() && (!smallest || compareText(labels[i], *smallest) < 0))
                smallest = &labels[i];
        for (const size_t i : positions)
            keys.emplace(rows[i], smallest ? *smallest : "h" + std::to_string(rows[i]));
    }
    return keys;
}

// Returns the normalized addresses that occur in two or more of the given sets, one set per chat.
// An address found in a single chat is not enough evidence and is left out.
TextSet ownerAddresses(const std::vector<TextSet>& seen, std::string_view region)
{
    const HandleNormalizer normalize{std::string(region)};
    std::map<std::string, int, TextLess> chats;
    for (const TextSet& addresses : seen) {
        TextSet distinct;  // one chat counts an address once
        for (const std::string& address : addresses)
            distinct.insert(normalize(address));
        for (const std::string& address : distinct)
            ++chats[address];
    }
    TextSet owner;
    for (const auto& [address, count] : chats)
        if (count >= 2)
            owner.insert(address);
    return owner;
}

// Builds the older form of a handle key, which group stores among the legacy ids. Addresses with
// an "@" are only lower-cased.
std::string legacyHandleKey(std::string_view raw)
{
    if (raw.find('@') != std::string_view::npos)
        return lowercased(raw);
    std::string numbers;
    // Counts characters and not bytes, because a number character may take more than one byte in
    // the text.
    size_t count = 0;
    for (const std::string_view character : graphemes(raw))
        if (isNumber(character)) {
            numbers += character;
            ++count;
        }
    // Short codes and plain words have too few number characters to be a phone number and stay as
    // written, punctuation included.
    if (count < 7)
        return std::string(raw);
    if (raw.find('+') != std::string_view::npos)
        return "+" + numbers;
    // Eleven digits led by 1 already carry the country code, so only the plus is added.
    if (count == 11 && numbers.starts_with('1'))
        return "+" + numbers;
    // Drops a single leading zero before "+1" goes in front: "0123 4567" has eight digits, becomes
    // "1234567" and returns "+11234567".
    if (numbers.starts_with('0'))
        numbers.erase(0, 1);
    return "+1" + numbers;
}

}  // namespace ostrel::Conversations
