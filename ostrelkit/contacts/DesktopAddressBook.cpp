#include "ostrelkit/contacts/DesktopAddressBook.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/platform/WholeFile.h"

#include <libebook/libebook.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// The registry of Evolution Data Server's sources; the address-book factory is started by
// the bus when a book is opened.
constexpr const char* sourcesService = "org.gnome.evolution.dataserver.Sources5";
// One D-Bus question to the bus itself, well inside the whole wait.
constexpr int busQuestionMs = 2000;

struct ObjectUnref {
    void operator()(gpointer object) const
    {
        if (object != nullptr)
            g_object_unref(object);
    }
};
template <typename T>
using Owned = std::unique_ptr<T, ObjectUnref>;


// Whether the environment names a session bus at all. Without one GLib would try to start
// a bus of its own for the question, which is never wanted here.
bool namesSessionBus(const Environment& environment)
{
    if (const auto address = environment.variable("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty())
        return true;
    const auto runtime = environment.variable("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty())
        return false;
    struct stat status{};
    return stat((*runtime + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// One method of the bus itself; the reply, or null.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType,
                 GCancellable* cancellable)
{
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                       busQuestionMs, cancellable, nullptr);
}

// Whether the sources service runs, or the bus can start it.
bool serviceAnswers(GDBusConnection* bus, GCancellable* cancellable)
{
    if (GVariant* owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", sourcesService), "(b)", cancellable)) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has)
            return true;
    }
    GVariant* names = askBus(bus, "ListActivatableNames", nullptr, "(as)", cancellable);
    if (names == nullptr)
        return false;
    bool found = false;
    GVariantIter* iter = nullptr;
    g_variant_get(names, "(as)", &iter);
    const char* name = nullptr;
    while (!found && g_variant_iter_next(iter, "&s", &name))
        found = g_strcmp0(name, sourcesService) == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return found;
}

std::string text(EContact* contact, EContactField field)
{
    auto* value = static_cast<char*>(e_contact_get(contact, field));
    std::string result = value != nullptr ? value : "";
    g_free(value);
    return result;
}

std::vector<std::string> texts(EContact* contact, EContactField field)
{
    auto* values = static_cast<GList*>(e_contact_get(contact, field));
    std::vector<std::string> result;
    for (GList* item = values; item != nullptr; item = item->next)
        if (item->data != nullptr && *static_cast<const char*>(item->data) != '\0')
            result.emplace_back(static_cast<const char*>(item->data));
    g_list_free_full(values, g_free);
    return result;
}

// The card's photo: the image data it holds, or the local file it names (which must be a
// regular file of sensible size, like a contacts file).
std::optional<std::vector<uint8_t>> photo(EContact* contact)
{
    auto* picture = static_cast<EContactPhoto*>(e_contact_get(contact, E_CONTACT_PHOTO));
    if (picture == nullptr)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    gsize length = 0;
    const guchar* data =
        picture->type == E_CONTACT_PHOTO_TYPE_INLINED ? e_contact_photo_get_inlined(picture, &length) : nullptr;
    const char* uri = picture->type == E_CONTACT_PHOTO_TYPE_URI ? e_contact_photo_get_uri(picture) : nullptr;
    if (data != nullptr && length > 0) {
        result.emplace(data, data + length);
    } else if (uri != nullptr) {
        if (char* path = g_filename_from_uri(uri, nullptr, nullptr)) {
            const WholeFile file = WholeFile::read(path, contactsFileSizeLimit);
            if (file.outcome == WholeFile::Outcome::read && !file.bytes.empty())
                result.emplace(file.bytes.begin(), file.bytes.end());
            g_free(path);
        }
    }
    e_contact_photo_free(picture);
    return result;
}

VCard card(EContact* contact, const std::string& book)
{
    VCard result;
    // Two books may give their cards the same identifier; the book's own keeps them apart.
    result.identifier = book + ":" + text(contact, E_CONTACT_UID);
    result.givenName = text(contact, E_CONTACT_GIVEN_NAME);
    result.familyName = text(contact, E_CONTACT_FAMILY_NAME);
    result.organization = text(contact, E_CONTACT_ORG);
    result.formattedName = text(contact, E_CONTACT_FULL_NAME);
    result.phoneNumbers = texts(contact, E_CONTACT_TEL);
    result.emailAddresses = texts(contact, E_CONTACT_EMAIL);
    result.photo = photo(contact);
    return result;
}

// The identifier of the owner's card, as the address book keeps it: a contact of the
// built-in book named in its settings. Asks nothing of the book, which libebook's own
// lookup would fill with a new card when there is none.
std::optional<std::string> ownerCard(ESourceRegistry* registry)
{
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema = schemas != nullptr ? g_settings_schema_source_lookup(
                                                       schemas, "org.gnome.evolution-data-server.addressbook", TRUE)
                                                 : nullptr;
    if (schema == nullptr)
        return std::nullopt;
    std::optional<std::string> result;
    if (g_settings_schema_has_key(schema, "self-contact-uid")) {
        Owned<GSettings> settings{g_settings_new_full(schema, nullptr, nullptr)};
        char* uid = g_settings_get_string(settings.get(), "self-contact-uid");
        Owned<ESource> builtin{e_source_registry_ref_builtin_address_book(registry)};
        if (uid != nullptr && *uid != '\0' && builtin)
            result = std::string(e_source_get_uid(builtin.get())) + ":" + uid;
        g_free(uid);
    }
    g_settings_schema_unref(schema);
    return result;
}

// The cards of one book; nothing when it does not open or answer.
std::optional<std::vector<VCard>> readBook(ESource* source, const char* query, GCancellable* cancellable)
{
    // No wait for a remote book to come online: what it holds on this machine is read.
    Owned<EClient> client{e_book_client_connect_sync(source, static_cast<guint32>(-1), cancellable, nullptr)};
    if (!client)
        return std::nullopt;
    GSList* contacts = nullptr;
    if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client.get()), query, &contacts, cancellable, nullptr))
        return std::nullopt;
    std::vector<VCard> cards;
    const std::string book = e_source_get_uid(source);
    for (GSList* item = contacts; item != nullptr; item = item->next)
        cards.push_back(card(E_CONTACT(item->data), book));
    g_slist_free_full(contacts, g_object_unref);
    return cards;
}

// Whether the service answers a question at all within `wait`. The registry's own start
// waits for the service's objects without any bound or any way to cancel it, so a service
// that holds its name but does not answer is found out here, where the question can be
// given up. Every D-Bus connection of GLib answers this one itself, and asking it starts
// an activatable service.
enum class PingAnswer { answered, silent, refused };
PingAnswer pings(GDBusConnection* bus, std::chrono::milliseconds wait, GCancellable* cancellable)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, sourcesService, "/org/gnome/evolution/dataserver/SourceManager", "org.freedesktop.DBus.Peer", "Ping",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, static_cast<int>(wait.count()), cancellable, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return PingAnswer::answered;
    }
    const bool silent = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    g_error_free(error);
    return silent ? PingAnswer::silent : PingAnswer::refused;
}

struct BookRead {
    std::optional<AddressBook::Reading> reading;
    bool silent = false;  // the service held its name and did not answer
};

BookRead readNow(std::chrono::milliseconds wait, GCancellable* cancellable)
{
    Owned<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr)};
    if (!bus)
        return {};
    // GLib's shared connection, which libebook uses too, would end the process when the bus
    // goes away; the address book going is no reason to quit.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    if (!serviceAnswers(bus.get(), cancellable))
        return {};
    if (const PingAnswer answer = pings(bus.get(), wait, cancellable); answer != PingAnswer::answered)
        return {std::nullopt, answer == PingAnswer::silent};
    Owned<ESourceRegistry> registry{e_source_registry_new_sync(cancellable, nullptr)};
    if (!registry)
        return {};
    EBookQuery* everything = e_book_query_any_field_contains("");
    char* query = e_book_query_to_string(everything);
    e_book_query_unref(everything);

    AddressBook::Reading reading;
    bool answered = false;
    GList* sources = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_ADDRESS_BOOK);
    for (GList* item = sources; item != nullptr && !g_cancellable_is_cancelled(cancellable); item = item->next) {
        // A book that does not open (an account signed out, say) leaves the others.
        if (auto cards = readBook(E_SOURCE(item->data), query, cancellable)) {
            answered = true;
            for (VCard& one : *cards)
                reading.cards.push_back(std::move(one));
        }
    }
    g_list_free_full(sources, g_object_unref);
    g_free(query);
    if (!answered || g_cancellable_is_cancelled(cancellable))
        return {};
    reading.ownerIdentifier = ownerCard(registry.get());
    return {std::move(reading), false};
}

}  // namespace

DesktopAddressBook::DesktopAddressBook(const Environment& environment, std::chrono::milliseconds wait)
    : environment_(environment), wait_(wait)
{
}

std::optional<AddressBook::Reading> DesktopAddressBook::read(std::stop_token stop) const
{
    if (!namesSessionBus(environment_) || stop.stop_requested())
        return std::nullopt;
    Owned<GCancellable> cancellable{g_cancellable_new()};
    BookRead outcome;
    {
        // A stop asked for from any thread cancels the question under way.
        const std::stop_callback cancel(stop, [held = cancellable.get()] { g_cancellable_cancel(held); });
        // Every signal and callback of the read is dispatched on a context of its own, never
        // on the default one the interface thread runs.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        outcome = readNow(wait_, cancellable.get());
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    if (outcome.silent && !stop.stop_requested()) {
        static const Log loaderLog("loader");
        loaderLog.info("loader: the address book did not answer within " + std::to_string(wait_.count()) + " ms");
    }
    return std::move(outcome.reading);
}

const AddressBook& DesktopAddressBook::desktop()
{
    static const DesktopAddressBook book(Environment::process());
    return book;
}

}  // namespace ostrel
