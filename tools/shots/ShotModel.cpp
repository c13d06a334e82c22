/*
 * Wires application models to services held elsewhere and to a chat.db and contacts.vcf in one
 * folder. ShotModel only names those files and leaves its model unstarted, while generatedModel
 * writes them first and then starts the model it returns.
 */
#include "tools/shots/ShotModel.h"

#include "ostrelkit/contacts/AddressBook.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"

namespace ostrel::shots {

// Members initialise in declaration order, so folder and settings are ready before prompts and
// redactions use them; model, declared last, is destroyed before the services it was given.
ShotModel::ShotModel()
    : redactions(settings, RedactionSecret{[] { return FingerprintKey::random(); }}),
      prompts(PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json"))
{
    const std::filesystem::path home(folder.path().toStdString());
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = home / "chat.db";
    setup.contactsFile = home / "contacts.vcf";
    setup.addressBook = &AddressBook::none();
    setup.region = "US";
    model = std::make_unique<AppModel>(std::move(setup));
}

ShotModel& ShotModel::shared()
{
    // Whatever one picture sets on this instance is still set for the next.
    static ShotModel instance;
    return instance;
}

std::unique_ptr<AppModel> generatedModel(const std::filesystem::path& home, const sample::GeneratorOptions& options,
                                         MemorySettings& settings, RedactionStore& redactions, PromptBank& prompts,
                                         Scheduler& scheduler, Pools& pools)
{
    sample::generate(home / "chat.db", options, home / "contacts.vcf");
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = home / "chat.db";
    setup.contactsFile = home / "contacts.vcf";
    setup.addressBook = &AddressBook::none();
    setup.region = "US";
    auto model = std::make_unique<AppModel>(std::move(setup));
    model->start();
    return model;
}

}  // namespace ostrel::shots
