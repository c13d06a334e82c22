#include "app/style/AnnouncementLabel.h"

#include "app/support/EventsUntil.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Counts the times the label comes on screen: each is the notification screen readers speak.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

struct AnnouncingWindow {
    QWidget window;
    AnnouncementLabel* label = new AnnouncementLabel;
    ShowCounter counter;

    AnnouncingWindow()
    {
        (new QVBoxLayout(&window))->addWidget(label);
        label->installEventFilter(&counter);
        window.show();
    }
    // Says each text and serves events until it has been spoken.
    void sayAndSettle(const std::vector<QString>& texts)
    {
        for (const QString& text : texts)
            label->say(text);
        EXPECT_TRUE(test::processEventsUntil([this] { return !label->isWaiting(); }));
    }
};

}  // namespace

TEST(AnnouncementLabel, IsANotificationThatShowsOnlyOnceThereIsSomethingToSay)
{
    AnnouncingWindow shown;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(shown.label);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Notification);
    EXPECT_TRUE(access->state().invisible) << "nothing said yet";
    EXPECT_EQ(shown.counter.shows, 0) << "the window's showing speaks nothing";
    shown.sayAndSettle({QStringLiteral("Saved to My Prompts")});
    EXPECT_FALSE(access->state().invisible);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Saved to My Prompts"));
}

TEST(AnnouncementLabel, EachTextComesOnScreenAnewOnceTheWindowSettles)
{
    AnnouncingWindow shown;
    struct Case {
        const char* what;
        std::vector<QString> said;
        QString spoken;
    } cases[] = {
        {"a text", {QStringLiteral("Redacted")}, QStringLiteral("Redacted")},
        {"the same text again", {QStringLiteral("Redacted")}, QStringLiteral("Redacted")},
        {"texts in quick succession: the last", {QStringLiteral("1 of 3"), QStringLiteral("No matches")},
         QStringLiteral("No matches")},
    };
    for (const Case& c : cases) {
        shown.counter.shows = 0;
        shown.sayAndSettle(c.said);
        EXPECT_EQ(shown.counter.shows, 1) << c.what;
        EXPECT_EQ(shown.label->text(), c.spoken) << c.what;
    }
}

TEST(AnnouncementLabel, WaitsForAPopupOverTheWindowToGo)
{
    AnnouncingWindow shown;
    QWidget popup(&shown.window, Qt::Popup);
    popup.resize(40, 40);
    popup.show();
    ASSERT_TRUE(test::processEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    shown.label->say(QStringLiteral("Saved to My Prompts"));
    // Two settling times pass with the popup up: nothing is said yet.
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return waited.elapsed() > 2 * AnnouncementLabel::settle.count(); }));
    EXPECT_EQ(shown.counter.shows, 0);
    EXPECT_TRUE(shown.label->isWaiting());
    popup.close();
    EXPECT_TRUE(test::processEventsUntil([&] { return !shown.label->isWaiting(); }));
    EXPECT_EQ(shown.counter.shows, 1);
    EXPECT_EQ(shown.label->text(), QStringLiteral("Saved to My Prompts"));
}

// A window that is not on screen is not where the user is: what it was asked to say then is
// dropped, and neither that nor what it said before comes back when the window shows again.
TEST(AnnouncementLabel, AWindowOffScreenSaysNothingThenOrWhenItShowsAgain)
{
    AnnouncingWindow shown;
    shown.sayAndSettle({QStringLiteral("Copied. Paste it into ChatGPT.")});
    ASSERT_EQ(shown.counter.shows, 1);
    struct Case {
        const char* what;
        std::vector<QString> said;  // while the window is hidden
    } cases[] = {
        {"nothing asked while hidden", {}},
        {"a text asked while hidden", {QStringLiteral("Copied. Paste it into Claude.")}},
    };
    for (const Case& c : cases) {
        shown.counter.shows = 0;
        shown.window.hide();
        QApplication::processEvents();  // a while off screen
        shown.sayAndSettle(c.said);
        shown.window.show();
        QApplication::processEvents();
        EXPECT_EQ(shown.counter.shows, 0) << c.what;
        EXPECT_FALSE(shown.label->isVisible()) << c.what;
    }
    // Back on screen it speaks again.
    shown.counter.shows = 0;
    shown.sayAndSettle({QStringLiteral("Redacted")});
    EXPECT_EQ(shown.counter.shows, 1);
    EXPECT_EQ(shown.label->text(), QStringLiteral("Redacted"));
}
