// Where the model's names come from: the desktop's address book, asked beside the list and
// never waited for, its names following when it answers, asked again when it does not and at
// each refresh; and the contacts file the user chooses in the sheet, remembered, refused
// with a sentence when it cannot serve.

#include "app/support/AppTestSupport.h"
#include "app/support/SqlFile.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "support/TextChecks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <iterator>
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

    // The address book's one card, for the number of the conversation `shown`.
    static AddressBook::Reading cardFor(const Conversation& shown, const std::string& given, const std::string& family)
    {
        AddressBook::Reading reading;
        reading.cards.push_back(addressCard("book:" + given, given, family, {*shown.identifiers.begin()}));
        return reading;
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
    const FileChooser::OpenRequest& asked = home.chooser.openRequests[0];
    EXPECT_EQ(asked.title, "Choose a Contacts File");
    EXPECT_EQ(asked.mimeTypes, (std::vector<std::string>{"text/vcard", "text/x-vcard"}));
    EXPECT_EQ(asked.extensions, (std::vector<std::string>{"vcf", "vcard"}));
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

TEST_F(ModelContactsTest, TheListComesWhileTheBookIsAskedAndItsNamesFollow)
{
    startWithoutContacts();
    const Conversation shown = byNumber();
    home.addressBook.answer(cardFor(shown, "Zelda", "Quill"));
    // The book's service is there and does not answer yet.
    home.addressBook.hold();
    model = home.makeModel();
    model->start();
    home.settleBesideHeldBook();
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    EXPECT_EQ(withID(shown.id).displayName, shown.displayName);
    EXPECT_FALSE(model->contactsGranted());
    EXPECT_TRUE(model->askingAddressBook());
    EXPECT_FALSE(model->offersContacts()) << "no offer of names the book may give in a moment";
    ASSERT_EQ(model->selectedID(), model->conversations().front().id);

    // A message arrives meanwhile: the names come in without it, as they come into the page,
    // so that the list never shows another state of the database than the page.
    execSql(home.chatDB(),
            "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES ('meanwhile', 'x', "
            "800000000000000000, 1, 0); INSERT INTO chat_message_join (chat_id, message_id) VALUES (" +
                std::to_string(*shown.chatIDs.begin()) + ", last_insert_rowid());");
    // What waits for the first answer (the command line) goes on once the names are in.
    std::optional<std::string> namedWhenAsked;
    QObject::connect(model.get(), &AppModel::askingAddressBookChanged, model.get(), [&] {
        if (!model->askingAddressBook())
            namedWhenAsked = withID(shown.id).displayName;
    });
    home.addressBook.release();
    home.settle();
    EXPECT_EQ(namedWhenAsked, "Zelda Quill");
    EXPECT_EQ(withID(shown.id).displayName, "Zelda Quill");
    EXPECT_EQ(withID(shown.id).messageCount, shown.messageCount);
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_FALSE(model->askingAddressBook());
    EXPECT_EQ(model->resolvedLabels().count(*withID(shown.id).targetHandles.begin()), 1u);
    EXPECT_EQ(model->resolvedLabels().at(*withID(shown.id).targetHandles.begin()), "Zelda Quill");
}

TEST_F(ModelContactsTest, ABookThatDoesNotAnswerIsAskedAgainLessOftenUntilItDoes)
{
    home.addressBook.answer(std::nullopt);
    startWithoutContacts();
    const Conversation shown = byNumber();
    ASSERT_EQ(home.addressBook.reads, 1);
    EXPECT_TRUE(model->offersContacts()) << "the first read gave up: names are offered";
    // Each pause is twice the last, up to the longest.
    auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(AppModel::addressBookRetryFirst);
    for (int read = 2; read <= 4; ++read) {
        home.advance(pause - std::chrono::seconds(1));
        EXPECT_EQ(home.addressBook.reads, read - 1) << "before pause " << read - 1;
        home.advance(std::chrono::seconds(1));
        EXPECT_EQ(home.addressBook.reads, read) << "after pause " << read - 1;
        pause *= 2;
    }
    EXPECT_FALSE(model->contactsGranted());

    home.addressBook.answer(cardFor(shown, "Zelda", "Quill"));
    home.advance(pause);
    EXPECT_EQ(home.addressBook.reads, 5);
    EXPECT_EQ(withID(shown.id).displayName, "Zelda Quill");
    EXPECT_TRUE(model->contactsGranted());
    // Once it has answered it is asked again only by a refresh.
    home.advance(std::chrono::duration_cast<std::chrono::milliseconds>(AppModel::addressBookRetryLongest) * 2,
                 std::chrono::seconds(10));
    EXPECT_EQ(home.addressBook.reads, 5);
}

TEST_F(ModelContactsTest, ARefreshGoesOnWithoutTheBookAndItsNewCardsFollow)
{
    startWithoutContacts();
    const std::vector<Conversation> list = model->conversations();
    std::vector<Conversation> numbered;
    std::copy_if(list.begin(), list.end(), std::back_inserter(numbered), [](const Conversation& c) {
        return !c.isGroup && c.identifiers.size() == 1 && c.displayName.starts_with("+1");
    });
    ASSERT_GE(numbered.size(), 2u);
    AddressBook::Reading reading = cardFor(numbered[0], "Zelda", "Quill");
    home.addressBook.answer(reading);
    model->refreshAll();
    home.settle();
    ASSERT_EQ(withID(numbered[0].id).displayName, "Zelda Quill");

    // A card added in the address book since, which answers slowly now.
    reading.cards.push_back(addressCard("book:Ada", "Ada", "Byrd", {*numbered[1].identifiers.begin()}));
    home.addressBook.answer(reading);
    home.addressBook.hold();
    bool refreshed = false;
    model->refreshAll([&] { refreshed = true; });
    home.settleBesideHeldBook();
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_EQ(withID(numbered[1].id).displayName, numbered[1].displayName);

    home.addressBook.release();
    home.settle();
    EXPECT_EQ(withID(numbered[1].id).displayName, "Ada Byrd");
    EXPECT_EQ(withID(numbered[0].id).displayName, "Zelda Quill");
}

TEST_F(ModelContactsTest, AnAnswerThatCameDuringALoadNamesTheLoadedList)
{
    // The date bounds, read beside a load, hold the load back once the test says so.
    std::atomic<bool> holdLoads{false};
    std::atomic<bool> loadHeld{false};
    std::atomic<bool> loadMayEnd{false};
    home.dateBounds = [&](const std::filesystem::path& path) {
        if (holdLoads) {
            loadHeld = true;
            while (!loadMayEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ChatDatabase(path).messageDateBounds();
    };
    startWithoutContacts();
    const Conversation shown = byNumber();
    home.addressBook.answer(cardFor(shown, "Zelda", "Quill"));
    home.addressBook.hold();
    model->refreshList();
    home.settleBesideHeldBook();

    // A new start's load is under way when the book answers.
    holdLoads = true;
    model->start();
    while (!loadHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    home.addressBook.release();
    while (!model->contactsGranted())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    loadMayEnd = true;
    home.settle();
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    EXPECT_EQ(withID(shown.id).displayName, "Zelda Quill");
    EXPECT_TRUE(model->contactsGranted());
}

TEST_F(ModelContactsTest, TheModelsEndStopsABookReadUnderWay)
{
    startWithoutContacts();
    home.addressBook.hold();
    model->refreshList();
    home.settleBesideHeldBook();
    ASSERT_EQ(home.addressBook.waiting(), 1);
    model.reset();
    // The pools end only once every job has: the read was stopped, not left waiting.
    home.pools.waitForJobs();
    EXPECT_EQ(home.addressBook.stopped, 1);
}

}  // namespace ostrel::test
