// "Turn on Contacts to see names" in the window: offered once the address book has had its
// first say, the sheet that says where names come from, a chosen file that cannot serve told
// in a sentence, and one that can naming the list.

#include "app/shell/ShellFixture.h"

#include "app/page/ConversationListModel.h"
#include "app/page/Sidebar.h"
#include "app/reading/ContactsSheet.h"
#include "app/reading/TranscriptDetail.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ViewSettings.h"
#include "app/support/Contrast.h"

#include "support/TextChecks.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class ContactsSheetTest : public ShellFixture {
protected:
    ContactsSheetTest()
    {
        // The history goes by numbers: its contacts file is kept elsewhere, for the user to choose.
        std::filesystem::rename(home.contactsFile(), cards / "people.vcf");
        test::writeFile(cards / "notes.vcf", std::string("a shopping list, not contact cards\n"));
    }

    QAbstractButton* notice() const
    {
        for (QAbstractButton* button : app->mainWindow()->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Turn on Contacts to see names") && button->isVisible())
                return button;
        return nullptr;
    }
    ContactsSheet* sheet() const
    {
        ContactsSheet* shown = app->mainWindow()->findChild<ContactsSheet*>();
        return shown != nullptr && shown->isVisible() ? shown : nullptr;
    }
    // The names the sidebar's rows show.
    QStringList rows() const
    {
        QStringList shown;
        const ConversationListModel* list = app->mainWindow()->findChild<Sidebar*>()->rows();
        for (int row = 0; row < list->rowCount(); ++row)
            shown << list->data(list->index(row), Qt::DisplayRole).toString();
        return shown;
    }
    void settleWindow()
    {
        for (int i = 0; i < 3; ++i)
            processEvents();
    }
    // Starts the window and opens the sheet from the notice's link, as a user does; the sheet,
    // or none when either never showed.
    ContactsSheet* openedFromNotice()
    {
        makeApp().launch();
        settleWindow();
        if (notice() == nullptr)
            return nullptr;
        QTest::mouseClick(notice(), Qt::LeftButton);
        settleWindow();
        return sheet();
    }

    TempDir cards;
};

}  // namespace

TEST_F(ContactsSheetTest, NoOfferOfNamesWhileTheAddressBookIsFirstAsked)
{
    // The desktop's book is there and has not answered yet.
    home.addressBook.hold();
    makeApp().launch();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        home.settleBesideHeldBook();
    }
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    ASSERT_NE(app->mainWindow()->findChild<TranscriptDetail*>(), nullptr);
    EXPECT_EQ(notice(), nullptr);

    // It answers with no card: the page goes by numbers, and offers names.
    home.addressBook.release();
    settleWindow();
    EXPECT_NE(notice(), nullptr);
}

TEST_F(ContactsSheetTest, TheUserChoosesAContactsFileAndTheListShowsItsNames)
{
    makeApp().launch();
    settleWindow();
    ASSERT_FALSE(model->contactsGranted());
    const QStringList before = rows();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(notice(), nullptr);

    QTest::mouseClick(notice(), Qt::LeftButton);
    settleWindow();
    ContactsSheet* shown = sheet();
    ASSERT_NE(shown, nullptr) << "the link opens the sheet";
    QStringList texts;
    for (QLabel* label : shown->findChildren<QLabel*>())
        texts << label->text();
    const std::string said = texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(hasText(said, "address book"));
    EXPECT_TRUE(hasText(said, "~/.local/share/org.ostrel.Ostrel/contacts.vcf") ||
                hasText(said, home.contactsFile().string()))
        << said;
    EXPECT_FALSE(shown->problemLabel()->isVisible());
    EXPECT_EQ(shown->chooseButton()->text(), QStringLiteral("Choose a Contacts File\u2026"));

    // A file that holds no card: a sentence, and nothing else changes.
    home.chooser.openAnswer = cards / "notes.vcf";
    QTest::mouseClick(shown->chooseButton(), Qt::LeftButton);
    settleWindow();
    ASSERT_EQ(sheet(), shown);
    EXPECT_TRUE(shown->problemLabel()->isVisible());
    EXPECT_TRUE(hasText(shown->problemLabel()->text().toStdString(), "holds no vCard"))
        << shown->problemLabel()->text().toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(model->contactsGranted());

    // The people's own file: the sheet closes, the list takes the names and the notice goes.
    home.chooser.openAnswer = cards / "people.vcf";
    QTest::mouseClick(shown->chooseButton(), Qt::LeftButton);
    settleWindow();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(model->contactsGranted());
    const QStringList after = rows();
    EXPECT_NE(after, before);
    EXPECT_LT(after.filter(QStringLiteral("+")).size(), before.filter(QStringLiteral("+")).size());
    EXPECT_EQ(notice(), nullptr);
    ASSERT_EQ(home.chooser.openRequests.size(), 2u);
}

// The sheet stands out from the window its host dims, also after the window turned dark
// while it was open: its edge shows at 1.5:1 or more against the dimmed page around it.
TEST_F(ContactsSheetTest, TheSheetStandsOutFromTheDimmedPageInEitherScheme)
{
    ASSERT_NE(openedFromNotice(), nullptr);
    for (const char* theme : {"light", "dark"}) {
        home.settings.setString(ViewSettings::themeKey, theme);
        app->viewSettingsChanged();
        settleWindow();
        MainWindow* window = app->mainWindow();
        const QImage picture = window->grab().toImage();
        const QRect face(sheet()->mapTo(window, QPoint(0, 0)), sheet()->size());
        const QColor page = picture.pixelColor(face.left() - 3, face.center().y());
        double edge = 1;
        for (int y = face.center().y() - 20; y <= face.center().y() + 20; ++y)
            for (int x = face.left(); x < face.left() + 2; ++x)
                edge = std::max(edge, contrastRatio(picture.pixelColor(x, y), page));
        EXPECT_GE(edge, 1.5) << theme << ": the sheet shows at " << edge << ":1 on the dimmed page";
    }
}

TEST_F(ContactsSheetTest, EscapeClosesTheSheet)
{
    ASSERT_NE(openedFromNotice(), nullptr);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    settleWindow();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(model->showingContactsSheet());
    EXPECT_TRUE(home.chooser.openRequests.empty());
}

}  // namespace ostrel::test
