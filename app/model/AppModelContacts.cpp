// Where the model's names come from: the desktop's address book asked in the background,
// re-reading the contacts after a grant, and the contacts file the user chooses in the sheet
// that explains them.

#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/platform/FileChooser.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/VCard.h"
#include "ostrelkit/conversations/Conversations.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace ostrel {

std::filesystem::path AppModel::contactsFile() const
{
    // OSTREL_CONTACTS names the one file read, whatever was chosen.
    if (const std::optional<std::string> named = environment_.variable("OSTREL_CONTACTS"); named && !named->empty())
        return contactsFilePath(environment_);
    if (const std::optional<std::string> chosen = defaults_.string(contactsFileKey); chosen && !chosen->empty())
        return *chosen;
    return contactsFile_.value_or(contactsFilePath(environment_));
}

void AppModel::adoptContactsGrant(bool reread, std::function<void(bool)> done)
{
    if (contactsGranted_ && !reread) {
        done(false);
        return;
    }
    struct Adopted {
        ContactsMap::ContactInfo info;
        ChatDatabase::HandleLabels labels;
    };
    const std::string region = people_.region;
    // Access is never asked for here: a contacts file that has appeared is the grant, read
    // with the address book's last answer (the book itself answers in the background).
    inBackground(
        Pools::Priority::userInitiated,
        [environment = &environment_, file = contactsFile(), book = answeredBook(), region, db = db_] {
            const ContactsMap::ContactsSources sources{*environment, file, *book};
            ContactsMap::ContactInfo info = ContactsMap::buildContactInfo(region, sources);
            return Adopted{std::move(info), db->handleLabels()};
        },
        [this, region, done = std::move(done)](Outcome<Adopted> outcome) {
            if (!outcome.value) {
                done(false);
                return;
            }
            Adopted& adopted = *outcome.value;
            const TextSet owner(adopted.info.ownerIdentifiers.begin(), adopted.info.ownerIdentifiers.end());
            setResolvedLabels(ContactsMap::resolve(adopted.labels, adopted.info.names, region).resolved);
            setAvatars(std::move(adopted.info.avatars));
            setPeople(ConversationLoader::People{std::move(adopted.info.contactIDs), owner,
                                                 std::move(adopted.info.ownerName), region});
            setContacts(std::move(adopted.info.names));
            setContactsGranted(true);
            done(true);
        });
}

std::string AppModel::contactsSheetDetail() const
{
    std::string file = contactsFile().string();
    // The home folder as people write it.
    if (const std::optional<std::string> home = environment_.variable("HOME"); home && !home->empty()) {
        const std::string folder = home->ends_with('/') ? *home : *home + "/";
        if (file.starts_with(folder))
            file = "~/" + file.substr(folder.size());
    }
    return "Neither has given a name yet. The contacts file Ostrel reads is " + file + ".";
}

void AppModel::showContactsSheet()
{
    setContactsFileProblem(std::nullopt);
    setShowingContactsSheet(true);
}

void AppModel::dismissContactsSheet()
{
    setShowingContactsSheet(false);
    setContactsFileProblem(std::nullopt);
}

void AppModel::chooseContactsFile(std::function<void()> done)
{
    if (fileChooser_ == nullptr) {
        if (done)
            done();
        return;
    }
    FileChooser::OpenRequest request;
    request.title = "Choose a Contacts File";
    request.folder = contactsFile().parent_path();
    request.filterName = "Contact cards";
    // Cards by their type, which the desktop tells from the name in any case, and by their
    // extensions for a chooser that goes by names alone.
    request.mimeTypes = {"text/vcard", "text/x-vcard"};
    request.extensions = {"vcf", "vcard"};
    // The desktop's panel answers later; the model may be gone by then.
    fileChooser_->askOpenFile(request, [self = QPointer<AppModel>(this),
                                        done = std::move(done)](std::optional<std::filesystem::path> chosen) mutable {
        if (!self)
            return;
        if (!chosen) {
            if (done)
                done();
            return;
        }
        self->useContactsFile(*chosen, std::move(done));
    });
}

void AppModel::useContactsFile(const std::filesystem::path& path, std::function<void()> done)
{
    setContactsFileProblem(std::nullopt);
    setIsReadingContactsFile(true);
    inBackground(
        Pools::Priority::userInitiated,
        [path] {
            // The same checks as every read of the file: a regular file under the size
            // limit, holding vCard data, and here at least one card.
            return ostrel::contactsFileProblem(path);
        },
        [this, path, done = std::move(done)](Outcome<std::optional<std::string>> checked) {
            const auto finish = [this, done] {
                setIsReadingContactsFile(false);
                if (done)
                    done();
            };
            if (!checked.value || *checked.value) {
                setContactsFileProblem(checked.value ? **checked.value
                                                     : "The contacts file " + path.string() + " cannot be read.");
                finish();
                return;
            }
            defaults_.setString(contactsFileKey, path.string());
            const auto loaded = [this, finish] {
                dismissContactsSheet();
                finish();
                // The names take the numbers' place all over the window, where a screen reader
                // would otherwise hear nothing of it.
                if (contactsGranted_)
                    announce("Names from your contacts are shown.");
            };
            if (db_ && phase_.is(ModelPhase::Kind::ready))
                refreshList(true, loaded);
            else
                loaded();
        });
}

std::shared_ptr<const AddressBook> AppModel::answeredBook() const
{
    if (addressBookAnswer_)
        return addressBookAnswer_;
    // The process's own book that never answers; nothing to free.
    return std::shared_ptr<const AddressBook>(&AddressBook::none(), [](const AddressBook*) {});
}

void AppModel::askAddressBook()
{
    if (addressBookRead_)
        return;  // its answer serves this ask too
    if (const std::optional<std::string> named = environment_.variable("OSTREL_CONTACTS"); named && !named->empty())
        return;  // the named file alone gives the names
    if (addressBookRetry_) {
        addressBookRetry_->cancel();
        addressBookRetry_.reset();
    }
    if (!addressBookHasEnded_) {
        if (!firstAddressBookAsk_)
            firstAddressBookAsk_ = scheduler_.now();
        setAskingAddressBook(true);
    }
    Task task;
    addressBookRead_ = task;
    // The read waits on another process for as long as the service takes, on the lane for
    // such work; the model's end stops it.
    inBackground(
        Pools::Priority::waiting, [&book = addressBook_, stop = task.stop] { return book.read(stop->get_token()); },
        [this, task](Outcome<std::optional<AddressBook::Reading>> outcome) {
            if (task.isCancelled())
                return;
            addressBookRead_.reset();
            addressBookAnswered(outcome.value ? std::move(*outcome.value) : std::nullopt);
        });
}

void AppModel::addressBookAnswered(std::optional<AddressBook::Reading> reading)
{
    addressBookHasEnded_ = true;
    // The first ask ends once its names, if any, are in the list.
    const auto asked = [this] { setAskingAddressBook(false); };
    if (!reading) {
        asked();
        // Not running yet, or busy: asked again later, less often each time it stays silent.
        Task retry;
        retry.timer = scheduler_.schedule(addressBookPause_, [this, self = QPointer<AppModel>(this), retry] {
            if (!self || retry.isCancelled())
                return;
            addressBookRetry_.reset();
            askAddressBook();
        });
        addressBookRetry_ = retry;
        addressBookPause_ = std::min<Scheduler::Duration>(addressBookPause_ * 2, addressBookRetryLongest);
        return;
    }
    addressBookPause_ = addressBookRetryFirst;
    const bool hadCards = addressBookAnswer_ && !addressBookAnswer_->reading().cards.empty();
    if (addressBookAnswer_ && addressBookAnswer_->reading() == *reading) {
        asked();  // nothing has changed since the last answer
        return;
    }
    addressBookAnswer_ = std::make_shared<const AnsweredAddressBook>(std::move(*reading));
    // A book without a card names nobody, as before.
    if (hadCards || !addressBookAnswer_->reading().cards.empty())
        takeAddressBookNames(asked);
    else
        asked();
}

void AppModel::takeAddressBookNames(std::function<void()> done)
{
    if (!db_) {
        done();  // the next load builds the list with the answer
        return;
    }
    const std::string region = people_.region;
    inBackground(
        Pools::Priority::userInitiated,
        [environment = &environment_, file = contactsFile(), book = answeredBook(), region] {
            return ContactsMap::buildContactInfo(region, ContactsMap::ContactsSources{*environment, file, *book});
        },
        [this, region, answer = addressBookAnswer_, db = db_, done](Outcome<ContactsMap::ContactInfo> outcome) {
            // An address book without a card and no contacts file give no names; a newer
            // answer, or another database, brings its own.
            if (!outcome.value || answer != addressBookAnswer_ || db != db_) {
                done();
                return;
            }
            ContactsMap::ContactInfo& info = *outcome.value;
            const TextSet owner(info.ownerIdentifiers.begin(), info.ownerIdentifiers.end());
            setAvatars(std::move(info.avatars));
            setPeople(ConversationLoader::People{std::move(info.contactIDs), owner, std::move(info.ownerName), region});
            setContacts(std::move(info.names));
            setContactsGranted(true);
            relist(done);
        });
}

void AppModel::relist(std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (!db_ || !listReading_) {
        done();
        return;
    }
    struct Relisted {
        std::vector<Conversation> conversations;
        HandleLabels labels;
    };
    // The names change, the database's state does not: the list is built again from what
    // the last load or refresh read.
    inBackground(
        Pools::Priority::userInitiated,
        [inputs = listInputs(db_), reading = listReading_] {
            const ConversationLoader::People& people = inputs->people;
            return Relisted{Conversations::list(*reading, inputs->contacts, people.contactIDs, people.ownerIdentifiers,
                                                inputs->stitch, people.region),
                            ContactsMap::resolve(reading->handleLabels, inputs->contacts, people.region).resolved};
        },
        [this, inputs = listInputs(db_), reading = listReading_, done](Outcome<Relisted> outcome) {
            // A newer reading came with its own list, which takes the names again itself.
            if (!outcome.value || reading != listReading_ || inputs->db != db_) {
                done();
                return;
            }
            if (inputs->contacts != contacts_ || !(inputs->people == people_) || inputs->stitch != stitch()) {
                relist(done);
                return;
            }
            setResolvedLabels(std::move(outcome.value->labels));
            const std::optional<Conversation> previous = selectedConversation();
            const bool renamed = outcome.value->conversations != conversations_;
            setConversations(std::move(outcome.value->conversations));
            followOpenConversation(previous);
            // The open page shows the new names too.
            if (renamed && selectedID_ && previous && *selectedID_ == previous->id)
                refreshOpenThread();
            done();
        });
}

}  // namespace ostrel
