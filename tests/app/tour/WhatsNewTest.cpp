#include "app/tour/WhatsNew.h"
#include "app/tour/WhatsNewHookup.h"
#include "app/tour/WhatsNewSheet.h"

#include "app/model/WhatsNewStore.h"
#include "app/support/AppTestSupport.h"
#include "app/support/StaticTexts.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(WhatsNewStoreTest, DueWhileTheSeenVersionOrdersBeforeTheCurrentOne)
{
    struct Case {
        std::optional<std::string> seen;  // none: nothing stored
        bool welcomeCompleted;
        bool due;
    };
    const std::vector<Case> cases{
        {std::nullopt, true, true}, {std::nullopt, false, false}, {"1.0", false, false}, {"1.0", true, true},
        {"0.9", true, true},        {"", true, true},             {"1.1", true, false},  {"1.10", true, false},
        {"2.0", true, false},       {"1.01", true, false},        {"1.0.9", true, true}, {"beta", true, false},
        {"1.1.1", true, false},     {"01.1", true, false},        {"1", true, true},     {"1.2", true, false},
    };
    for (const Case& each : cases) {
        MemorySettings settings;
        if (each.seen)
            settings.setString(WhatsNewStore::seenVersionKey, *each.seen);
        EXPECT_EQ((WhatsNewStore{settings, "1.1"}.isDue(each.welcomeCompleted)), each.due) << each.seen.value_or("(none)");
    }
    // A version stored as another type reads as absent.
    MemorySettings wrong;
    wrong.setBoolean(WhatsNewStore::seenVersionKey, true);
    EXPECT_TRUE((WhatsNewStore{wrong, "1.1"}.isDue(true)));
}

TEST(WhatsNewItemsTest, QuickCopyNamesTheHotKeyOnlyWhenItWorks)
{
    const std::vector<WhatsNewItem> working = WhatsNew::items(true, true);
    ASSERT_EQ(working.size(), 5U);
    EXPECT_EQ(working[3].detail, QStringLiteral("Press Super+Alt+L in any app, type a name, and press Return to copy."));
    EXPECT_EQ(working[4].detail, QStringLiteral("Press Ctrl+Z to show text you hid by mistake."));
    EXPECT_EQ(WhatsNew::items(false, true)[3].detail,
              QStringLiteral("Open it from the tray icon or with a key you bind to ostrel quick-copy, type a name, and "
                             "press Return to copy."));
}

// A desktop without a tray (GNOME's default, weston) has no icon to open Quick Copy from: no
// item sends the user to one, and the Quick Copy item names the command a desktop key runs.
TEST(WhatsNewItemsTest, WithoutATrayNoItemNamesTheTrayIcon)
{
    for (const bool works : {true, false})
        for (const WhatsNewItem& item : WhatsNew::items(works, false))
            EXPECT_FALSE(item.detail.contains(QStringLiteral("tray"), Qt::CaseInsensitive)) << item.detail.toStdString();
    EXPECT_EQ(WhatsNew::items(false, false)[3].detail.toStdString(),
              "Open it with a key you bind to ostrel quick-copy, type a name, and press Return to copy.");
}

// The plain texts a screen reader reads out of `node` as the keyboard enters it, in order.
std::vector<std::string> plainTexts(QAccessibleInterface* node)
{
    return test::staticTexts(node, [](QAccessibleInterface* text) { return !text->text(QAccessible::Name).isEmpty(); });
}

TEST(WhatsNewSheetTest, AReaderMeetsADialogNamedByTheTitleWithTheLineThenEachItemAsOneText)
{
    test::ModelHome home;
    auto model = home.makeModel();
    WhatsNewSheet sheet(*model, WhatsNew::items(false, true));
    sheet.show();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&sheet);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "What\u2019s New in Ostrel 1.1");

    std::vector<std::string> wanted = {"Thank you for using Ostrel. Here is what is new."};
    for (const WhatsNewItem& item : WhatsNew::items(false, true))
        wanted.push_back((item.title + QStringLiteral(", ") + item.detail).toStdString());
    // The title is the dialog's name, and a heading; each row's title and detail are one text,
    // so that a short title ("Undo") is read with its detail and never left out.
    EXPECT_EQ(plainTexts(dialog), wanted);
    auto* title = sheet.findChild<QLabel*>(QStringLiteral("whatsNewTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->role(), QAccessible::Heading);
}

class WhatsNewHookupTest : public test::ReadyModelTest {
protected:
    void SetUp() override
    {
        test::ReadyModelTest::SetUp();
        model->setWelcomeCompleted(true);
        model->setLegalAcceptedVersion(std::string(AppModel::legalVersion));
        model->setWhatsNewPending(true);
        hookup = std::make_unique<WhatsNewHookup>(
            WhatsNewHookup::Inputs{*model, home.scheduler, [] { return false; }, [this] { return tour; }});
    }

    std::unique_ptr<WhatsNewHookup> hookup;
    bool tour = false;
};

TEST_F(WhatsNewHookupTest, OpensHalfASecondAfterTheWindowIsCalmAndWaitsOutATour)
{
    tour = true;
    hookup->appeared();
    home.scheduler.advance(std::chrono::seconds(2));
    EXPECT_FALSE(model->showingWhatsNew());

    tour = false;
    hookup->readinessChanged();
    home.scheduler.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(model->showingWhatsNew());
    // A change of readiness during the wait starts it again.
    tour = true;
    hookup->readinessChanged();
    tour = false;
    hookup->readinessChanged();
    home.scheduler.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(model->showingWhatsNew());
    home.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(model->showingWhatsNew());
}

TEST_F(WhatsNewHookupTest, NotNowMarksNotesAndTourSeen)
{
    hookup->appeared();
    home.scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(model->showingWhatsNew());
    int tours = 0;
    WhatsNewSheet sheet(*model, WhatsNew::items(false, true), [&] { ++tours; });
    sheet.notNowButton()->click();
    EXPECT_FALSE(model->showingWhatsNew());
    EXPECT_EQ(home.settings.string(WhatsNewStore::seenVersionKey), "1.1");
    EXPECT_EQ(home.settings.string("tour.seenVersion"), "1");
    EXPECT_EQ(tours, 0);
    // Dismissed: it never opens by itself again in this process.
    hookup->readinessChanged();
    home.scheduler.advance(std::chrono::seconds(1));
    EXPECT_FALSE(model->showingWhatsNew());
}

TEST_F(WhatsNewHookupTest, ANewUserIsMarkedAsHavingSeenTheNotes)
{
    model->setWelcomeCompleted(false);
    hookup->appeared();
    EXPECT_EQ(home.settings.string(WhatsNewStore::seenVersionKey), "1.1");
    home.scheduler.advance(std::chrono::seconds(1));
    EXPECT_FALSE(model->showingWhatsNew());
}

}  // namespace
}  // namespace ostrel
