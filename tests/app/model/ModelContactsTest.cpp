// Where the model's names come from: the desktop's address book gaining a card, and the
// contacts file the user chooses in the sheet, remembered, refused with a sentence when it
// cannot serve.

#include "app/support/AppTestSupport.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace ostrel::test {
namespace {

class ModelContactsTest : public ::testing::Test {
protected:
    // A ready model over a history without any contacts: every name is a number.
    void startWithoutContacts()
    {
        {
            ModelHome generator;
            generator.generate(1500, true);
            std::filesystem::copy_file(generator.contactsFile(), cards / "people.vcf");
        }
        home.generate(1500, false);
        model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
        ASSERT_FALSE(model->contactsGranted());
    }
    const Conversation& byNumber() const
    {
        const auto& list = model->conversations();
        return *std::find_if(list.begin(), list.end(), [](const Conversation& c) {
            return !c.isGroup && c.identifiers.size() == 1 && c.displayName.starts_with("+1");
        });
    }
    const Conversation& withID(const std::string& id) const
    {
        const auto& list = model->conversations();
        return *std::find_if(list.begin(), list.end(), [&](const Conversation& c) { return c.id == id; });
    }
    // How many conversations the list shows by a phone number.
    long numbered() const
    {
        return std::count_if(model->conversations().begin(), model->conversations().end(),
                             [](const Conversation& c) { return c.displayName.starts_with("+"); });
    }

    TempDir cards;
    ModelHome home;
    std::unique_ptr<AppModel> model;
};

}  // namespace

TEST_F(ModelContactsTest, ACardInTheAddressBookNamesAConversationShownByNumber)
{
    startWithoutContacts();
    const Conversation shown = byNumber();
    const std::string number = *shown.identifiers.begin();

    AddressBook::Reading reading;
    // Kept nationally, as people write them: read in the region of the load.
    reading.cards.push_back(addressCard("book:1", "Zelda", "Quill", {number.substr(2)}));
    home.addressBook.answer(reading);
    model->refreshList();
    home.settle();
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_EQ(withID(shown.id).displayName, "Zelda Quill");
    EXPECT_EQ(model->contacts(), (std::map<std::string, std::string>{{number, "Zelda Quill"}}));
}

TEST_F(ModelContactsTest, AChosenContactsFileIsReadAtOnceAndRemembered)
{
    startWithoutContacts();
    const long before = numbered();
    model->showContactsSheet();
    EXPECT_EQ(model->activeSheet(), AppModel::ActiveSheet::contacts);

    home.chooser.openAnswer = cards / "people.vcf";
    model->chooseContactsFile();
    home.settle();
    ASSERT_EQ(home.chooser.openRequests.size(), 1u);
    EXPECT_EQ(home.chooser.openRequests[0].patterns, (std::vector<std::string>{"*.vcf", "*.vcard"}));
    EXPECT_EQ(model->contactsFileProblem(), std::nullopt);
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_LT(numbered(), before);
    EXPECT_FALSE(model->showingContactsSheet());
    EXPECT_EQ(home.settings.string(AppModel::contactsFileKey), (cards / "people.vcf").string());
    // The names come in place of the numbers on screen: a screen reader is told so.
    ASSERT_FALSE(home.announcer.texts.empty());
    EXPECT_EQ(home.announcer.texts.back(), "Names from your contacts are shown.");

    // The next start reads the chosen file in place of the default one.
    const std::vector<Conversation> named = model->conversations();
    model = home.makeModel();
    model->start();
    home.settle();
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_EQ(model->conversations(), named);
}

// The desktop's open panel answers later: the file it names is read then, with the same
// checks, and the sheet's own step ends once, after it.
TEST_F(ModelContactsTest, AFileChosenInAPanelThatAnswersLaterIsReadThen)
{
    home.chooser.answersLater = true;
    startWithoutContacts();
    model->showContactsSheet();
    int done = 0;
    home.chooser.openAnswer = cards / "people.vcf";
    model->chooseContactsFile([&done] { ++done; });
    home.settle();
    ASSERT_EQ(home.chooser.waiting(), 1u) << "the panel was not asked";
    EXPECT_FALSE(model->contactsGranted());
    EXPECT_EQ(done, 0);
    home.chooser.answerWaiting();
    home.settle();
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(home.settings.string(AppModel::contactsFileKey), (cards / "people.vcf").string());

    // Refused on the path the panel returns as on any other.
    test::writeFile(cards / "empty.vcf", std::string());
    home.chooser.openAnswer = cards / "empty.vcf";
    model->chooseContactsFile([&done] { ++done; });
    home.chooser.answerWaiting();
    home.settle();
    ASSERT_TRUE(model->contactsFileProblem());
    EXPECT_TRUE(model->contactsFileProblem()->ends_with("holds no contact card.")) << *model->contactsFileProblem();
    EXPECT_EQ(done, 2);
}

TEST_F(ModelContactsTest, AFileThatCannotServeGetsASentenceAndChangesNothing)
{
    startWithoutContacts();
    test::writeFile(cards / "malformed.vcf", std::string("these are not contact cards\n"));
    test::writeFile(cards / "empty.vcf", std::string());
    std::filesystem::create_directory(cards / "folder.vcf");
    {
        std::ofstream large(cards / "enormous.vcf", std::ios::binary);
        large.seekp(static_cast<std::streamoff>(contactsFileSizeLimit));
        large.put('\n');
    }
    struct Case {
        std::string name;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {"missing.vcf", "does not exist."},
        {"malformed.vcf", "holds no vCard"},
        {"empty.vcf", "holds no contact card."},
        {"folder.vcf", "is not a regular file."},
        {"enormous.vcf", "is too large: it must be smaller than 64 MiB."},
    };
    const std::vector<Conversation> list = model->conversations();
    model->showContactsSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->useContactsFile(cards / c.name);
        home.settle();
        ASSERT_TRUE(model->contactsFileProblem().has_value());
        EXPECT_TRUE(hasText(*model->contactsFileProblem(), c.sentence)) << *model->contactsFileProblem();
        EXPECT_FALSE(model->contactsGranted());
        EXPECT_FALSE(model->isReadingContactsFile());
        EXPECT_TRUE(model->showingContactsSheet());
        EXPECT_FALSE(home.settings.contains(AppModel::contactsFileKey));
        EXPECT_EQ(model->conversations(), list);
    }
    model->setActiveSheet(std::nullopt);
    EXPECT_FALSE(model->showingContactsSheet());
    EXPECT_EQ(model->contactsFileProblem(), std::nullopt);
}

}  // namespace ostrel::test
