// The desktop's address book against a real Evolution Data Server on a session bus of the
// test's own (tests/contacts/address-book-test starts it and adds the cards), and against a
// service that takes the bus name and never answers.

#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/DesktopAddressBook.h"
#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stop_token>
#include <thread>

using namespace ostrel;

namespace {

std::string given(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// How many questions the silent service has been put (one line of its log each).
size_t questionsAsked()
{
    std::ifstream log(given("OSTREL_TEST_ASKED"));
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n'));
}

size_t threadsOfThisProcess()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

}  // namespace

TEST(AddressBookPresent, ReadsTheCardsAddedThroughTheServicesOwnApi)
{
    const DesktopAddressBook book(Environment::process());
    const std::optional<AddressBook::Reading> reading = book.read({});
    ASSERT_TRUE(reading.has_value());
    const auto zelda = std::find_if(reading->cards.begin(), reading->cards.end(),
                                    [](const VCard& card) { return card.familyName == "Quill"; });
    ASSERT_NE(zelda, reading->cards.end());
    EXPECT_EQ(zelda->givenName, "Zelda");
    EXPECT_EQ(zelda->organization, "Quill & Co");
    EXPECT_EQ(zelda->phoneNumbers, std::vector<std::string>{given("OSTREL_TEST_NUMBER")});
    EXPECT_EQ(zelda->emailAddresses, std::vector<std::string>{"Zelda.Quill@Example.com"});
    ASSERT_TRUE(zelda->photo.has_value());
    // The PNG the card was given, whether the book keeps it inline or in a file of its own.
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), zelda->photo->begin()));
    EXPECT_EQ(reading->ownerIdentifier, given("OSTREL_TEST_OWNER"));

    // Through the contacts map, as the loader reads them: normalized keys and the owner.
    const ContactsMap::ContactInfo info = ContactsMap::buildContactInfo(
        "US", ContactsMap::ContactsSources{Environment::process(), "/nonexistent/contacts.vcf", book});
    const std::string key = *ContactsMap::normalizePhone(given("OSTREL_TEST_NUMBER"), "US");
    EXPECT_EQ(info.names.at(key), "Zelda Quill");
    EXPECT_EQ(info.names.at("zelda.quill@example.com"), "Zelda Quill");
    EXPECT_TRUE(info.avatars.contains(key));
    EXPECT_EQ(info.ownerIdentifiers, (std::set<std::string>{"+14155550199", "olive@example.com"}));
    EXPECT_EQ(info.ownerName, "Olive Owner");
}

TEST(AddressBookSilent, AServiceThatNeverAnswersIsNoAnswerAfterTheWait)
{
    // The bus name is held by a process that is stopped: every call to it waits.
    const DesktopAddressBook book(Environment::process(), std::chrono::milliseconds(500));
    const Log::Capture capture;
    EXPECT_EQ(book.read({}), std::nullopt);
    // The wait ran out: the read was still asking when it gave up.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message, "loader: the address book did not answer within 500 ms");
}

TEST(AddressBookSilent, AReadThatGaveUpLeavesNoThreadBehind)
{
    const DesktopAddressBook book(Environment::process(), std::chrono::milliseconds(300));
    // The first read starts the threads GLib keeps for the bus connection of the process.
    EXPECT_EQ(book.read({}), std::nullopt);
    const size_t threads = threadsOfThisProcess();
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(book.read({}), std::nullopt);
    EXPECT_EQ(threadsOfThisProcess(), threads);
}

TEST(AddressBookSilent, AStopEndsAReadThatWaitsOnTheService)
{
    // A wait far longer than the test: only the stop can end the read.
    const DesktopAddressBook book(Environment::process(), std::chrono::hours(1));
    const size_t before = questionsAsked();
    std::stop_source stop;
    std::optional<AddressBook::Reading> reading = AddressBook::Reading{};
    std::thread reader([&] { reading = book.read(stop.get_token()); });
    // The service has the read's question, and will never answer it.
    while (questionsAsked() == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.request_stop();
    reader.join();
    EXPECT_EQ(reading, std::nullopt);
}
