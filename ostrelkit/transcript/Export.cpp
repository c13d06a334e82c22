/*
 * Takes a conversation from the Messages database to its rendered transcript. `render` resolves
 * the handles' labels, reads the records and any group events, and packs them into a request for
 * the static `render`, which produces the output. Labels are cached for the object's life, so
 * contacts changed later are not picked up. The database is either borrowed or opened and owned,
 * and only an owned one is cleaned up here.
 */
#include "ostrelkit/transcript/Export.h"

#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

namespace ostrel {
namespace {

std::unique_ptr<ChatDatabase> openChecked(const std::filesystem::path& chatDB)
{
    auto database = std::make_unique<ChatDatabase>(chatDB);
    std::vector<SchemaProblem> problems = database->schemaProblems();
    if (!problems.empty()) {
        // No Export exists yet whose destructor would do this, so it is done before the throw.
        database->cleanUp();
        throw UnsupportedSchemaError(std::move(problems));
    }
    return database;
}

}  // namespace

// The environment is kept by reference, like the database, and must outlive the object.
Export::Export(ChatDatabase& database, std::optional<std::map<std::string, std::string>> contacts,
               const Environment& environment)
    : database_(database), contacts_(std::move(contacts)), environment_(environment)
{
}

// database_ refers to what owned_ holds, so owned_ has to stay declared before it in the class:
// members are initialized in that order.
Export::Export(const std::filesystem::path& chatDB, std::optional<std::map<std::string, std::string>> contacts,
               const Environment& environment)
    : owned_(openChecked(chatDB)), database_(*owned_), ownsDatabase_(true), contacts_(std::move(contacts)),
      environment_(environment)
{
}

Export::~Export()
{
    close();
}

void Export::close()
{
    // The destructor calls `close` again after an explicit one, so cleanUp has to bear a second
    // call. owned_ is kept, which leaves database_ a valid reference.
    if (ownsDatabase_)
        database_.cleanUp();
}

// The returned reference stays valid when labels for the other flag are added, as a std::map does
// not move its entries.
const std::map<int64_t, std::string>& Export::resolvedLabels(bool resolveContacts)
{
    if (const auto cached = cachedLabels_.find(resolveContacts); cached != cachedLabels_.end())
        return cached->second;
    const ChatDatabase::HandleLabels handles = database_.handleLabels();
    const std::string region = ContactsMap::currentRegion();
    std::map<std::string, std::string> names;
    if (resolveContacts) {
        // Contacts given by the caller replace the contacts file altogether, even when the map is
        // empty.
        if (contacts_) {
            names = *contacts_;
        } else {
            // Contacts that cannot be read leave the labels as stored; the render goes on.
            try {
                names = ContactsMap::buildContactInfo(region, environment_).names;
            } catch (const std::exception&) {
                names.clear();
            }
        }
    }
    // Runs without names too, so the handles get their labels even when contacts are not wanted.
    auto resolved = ContactsMap::resolve(handles, names, region).resolved;
    return cachedLabels_.emplace(resolveContacts, std::move(resolved)).first->second;
}

Export::Rendered Export::render(const Conversation& conversation, const Formats& formats, const Scope& scope,
                                const RedactionSet& redactions, bool detect, bool resolveContacts,
                                ExportCache* cache)
{
    const std::map<int64_t, std::string>& labels = resolvedLabels(resolveContacts);
    const Extractor extractor = Extractor::forConversation(conversation, labels);
    const Extraction extraction =
        database_.read([&](SqliteConnection& db) { return extractor.extract(db, conversation.chatIDs); });
    // Stays empty, with no second read, for a one-to-one conversation or when the scope hides
    // events.
    std::vector<Transcript::SystemEvent> events;
    if (scope.showSystemEvents && conversation.isGroup)
        events = database_.read(
            [&](SqliteConnection& db) { return extractor.extractSystemEvents(db, conversation.chatIDs); });

    // The caller's scope is const, so the conversation's known names are added in a copy.
    Scope named = scope;
    named.knownNames = knownNames(conversation, labels, scope.knownNames);
    RecordRender request;
    // The request only views the records, events and skipped messages and points to the
    // redactions, so these must live until the rendering below is done.
    request.records = extraction.records;
    request.number = conversation.primaryIdentifier;
    request.formats = formats;
    request.scope = std::move(named);
    request.redactions = &redactions;
    request.detect = detect;
    request.group = groupRenderInfo(conversation);
    request.systemEvents = events;
    request.skipped = extraction.skipped;
    request.noteToSelf = conversation.isNoteToSelf;
    request.cache = cache;
    return render(request);
}

}  // namespace ostrel
