// Where the model's names come from: re-reading the contacts after a grant, and the contacts
// file the user chooses in the sheet that explains them.

#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/platform/FileChooser.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/VCard.h"

#include <QPointer>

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
    // Access is never asked for here: an address book that now holds cards, or a contacts
    // file that has appeared, is the grant.
    const ContactsMap::ContactsSources sources{environment_, contactsFile(), addressBook_};
    inBackground(
        Pools::Priority::userInitiated,
        [sources, region, db = db_] {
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
    request.patterns = {"*.vcf", "*.vcard"};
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
        [path]() -> std::optional<std::string> {
            // The same checks as every read of the file: a regular file under the size
            // limit, holding vCard data, and here at least one card.
            try {
                if (VCard::parse(std::span<const uint8_t>(readContactsFile(path))).empty())
                    return "The contacts file " + path.string() + " holds no contact card.";
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
            return std::nullopt;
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

}  // namespace ostrel
