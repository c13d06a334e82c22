/*
 * Drives a real PromptComposer with clicks and keys and checks both its widgets and the AppModel
 * behind it. A draft put in the model decides how the composer opens; typing, the save box, Escape
 * and Return then change that draft, the prompt bank or whether the composer is shown. Tests read
 * the result back from the model as well as from the fields, so the two cannot drift apart
 * unnoticed. Focus matters throughout, which is why the composer's window is made active before
 * keys are sent.
 */
#include "app/prompts/PromptComposer.h"

#include "app/prompts/PromptCount.h"
#include "app/prompts/PromptField.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/style/HeroButton.h"
#include "app/support/AppTestSupport.h"
#include "app/support/ControlEdge.h"
#include "app/support/MenuScheme.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/prompts/PromptBank.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class PromptComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        model = home.makeModel();
    }
    // The draft and the shown flag are set before the composer is built, so it starts from them. A
    // second call replaces the composer and destroys the earlier one, so a reference from an
    // earlier call must not be used after it. The window is activated and events are run so that
    // focus has settled when the caller looks at hasFocus().
    PromptComposer& open(PromptDraft draft)
    {
        model->setComposerDraft(std::move(draft));
        model->setComposerShown(true);
        composer = std::make_unique<PromptComposer>(*model);
        composer->show();
        QApplication::setActiveWindow(composer.get());
        QApplication::processEvents();
        return *composer;
    }

    // Members are destroyed in reverse order: the composer goes before the model it refers to, and
    // the model before its home.
    ModelHome home;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PromptComposer> composer;
};

TEST_F(PromptComposerTest, EntryStatesDecideTheNameRowAndWhereTheCaretGoes)
{
    struct Case {
        const char* what;
        PromptDraft draft;
        bool nameShown;
        bool nameFocused;
        bool usable;
    };
    // The name row and its focus follow the draft's save flag, and the button needs text that is
    // more than white space. The draft of blanks leaves the button off, yet the field still shows
    // those blanks unchanged.
    const Case cases[] = {
        {"Write a Prompt…, empty", PromptDraft{}, false, false, false},
        {"Edit Prompt…", PromptDraft{"Who called?", false, std::nullopt, true}, false, false, true},
        {"Save to My Prompts…", PromptDraft{"Who called?", true, std::nullopt, true}, true, true, true},
        {"a draft of blanks", PromptDraft{"  \n\t "}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptComposer& shown = open(c.draft);
        EXPECT_EQ(shown.nameField()->isVisibleTo(&shown), c.nameShown);
        EXPECT_EQ(shown.nameField()->hasFocus(), c.nameFocused);
        EXPECT_EQ(shown.field()->hasFocus(), !c.nameFocused);
        EXPECT_EQ(shown.useButton()->isEnabled(), c.usable);
        EXPECT_EQ(shown.field()->text().toStdString(), c.draft.text);
    }
}

TEST_F(PromptComposerTest, TheNameFollowsTheTextUntilTypedAndKeepsSixtyCharacters)
{
    PromptComposer& shown = open(PromptDraft{"Who is hosting the dinner on Saturday night?"});
    shown.saveBox()->click();
    EXPECT_TRUE(model->composerDraft().save);
    EXPECT_TRUE(shown.nameField()->isVisibleTo(&shown));
    // The suggested name ends at a whole word: 44 characters of text become the first 37 and an
    // ellipsis.
    EXPECT_EQ(shown.nameField()->text().toStdString(), "Who is hosting the dinner on Saturday…");

    // The suggestion is emptied first, or the typed letters would join it. Of the 70 typed, 60
    // stay, in the draft as in the field.
    shown.nameField()->clear();
    QTest::keyClicks(shown.nameField(), QString(70, QLatin1Char('n')));
    EXPECT_EQ(model->composerDraft().customName, std::string(60, 'n'));
    EXPECT_EQ(shown.nameField()->text().toStdString(), std::string(60, 'n'));

    // The caret is moved to the end so that the new words follow the question instead of landing
    // wherever it stood.
    shown.field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(shown.field(), QStringLiteral(" and who cooks"));
    EXPECT_EQ(model->composerDraft().text, "Who is hosting the dinner on Saturday night? and who cooks");
    EXPECT_EQ(shown.nameField()->text().toStdString(), std::string(60, 'n')) << "a typed name stays";
}

TEST_F(PromptComposerTest, EscapeEmptiesTheDraftAndClosesAndUsePromptSaves)
{
    PromptComposer& shown = open(PromptDraft{"Half written"});
    shown.field()->setFocus();
    QTest::keyClick(shown.field(), Qt::Key_Escape);
    EXPECT_EQ(model->composerDraft(), PromptDraft{});
    EXPECT_FALSE(model->composerShown());

    // Escape has set the shown flag to false, and open sets it again. Return in the name field
    // does the work of Use Prompt here: with save on, the prompt is stored under its typed name,
    // and the blanks around its text are dropped.
    PromptComposer& again = open(PromptDraft{"  Where do we meet?  ", true, std::string("Meeting"), false});
    QTest::keyClick(again.nameField(), Qt::Key_Return);
    ASSERT_EQ(model->promptBank().prompts().size(), 1u);
    EXPECT_EQ(model->promptBank().prompts().front().name, "Meeting");
    EXPECT_EQ(model->promptBank().prompts().front().text, "Where do we meet?");
    EXPECT_FALSE(model->composerShown());
}

// The composer opens in a popover over a page that takes Escape for its own controls too; the
// popover's controls are the page's in Qt's eyes, so two claims on the key would leave it to
// neither and the composer open, still holding the keyboard.
TEST_F(PromptComposerTest, EscapeClosesFromEachControlOverAPageThatTakesEscapeToo)
{
    QWidget page;
    int pageEscapes = 0;
    auto* pageEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
    // With this context the page's shortcut also answers while a child has the focus, and the
    // popover below is such a child.
    pageEscape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(pageEscape, &QShortcut::activated, [&pageEscapes] { ++pageEscapes; });
    page.show();
    QApplication::setActiveWindow(&page);

    using Control = QWidget* (*)(PromptComposer&);
    // Functions, not widgets, because each turn of the loop builds a composer of its own.
    const std::pair<const char*, Control> controls[] = {
        {"the prompt field", [](PromptComposer& c) -> QWidget* { return c.field(); }},
        {"Save to My Prompts", [](PromptComposer& c) -> QWidget* { return c.saveBox(); }},
        {"the name field", [](PromptComposer& c) -> QWidget* { return c.nameField(); }},
        {"Use Prompt", [](PromptComposer& c) -> QWidget* { return c.useButton(); }},
    };
    for (const auto& [what, control] : controls) {
        SCOPED_TRACE(what);
        // Escape emptied the draft in the turn before, so it is filled again. Save is on to show
        // the name field and the text is not blank, which enables Use Prompt; a hidden or disabled
        // control could not take the focus.
        model->setComposerDraft(PromptDraft{"Where do we meet?", true, std::nullopt, false});
        model->setComposerShown(true);
        // The popover lives for one turn and takes its layout and composer with it, before the
        // page goes.
        QFrame popover(&page, Qt::Popup);
        auto* layout = new QHBoxLayout(&popover);
        auto* shown = new PromptComposer(*model, &popover);
        layout->addWidget(shown);
        popover.show();
        QApplication::processEvents();
        QWidget* focused = control(*shown);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(model->composerShown()) << "Escape closes the composer";
        EXPECT_EQ(model->composerDraft(), PromptDraft{}) << "and empties its draft";
        EXPECT_EQ(pageEscapes, 0) << "the page never has the key";
    }
}

TEST_F(PromptComposerTest, TurningSaveOffFadesTheNameRowOutAndThenTakesItAway)
{
    const bool wasInstant = Motion::instant();
    // Motion takes its time here, so the row can be seen halfway through its fade. The setting is
    // shared by the whole program and is put back at the end.
    Motion::setInstant(false);
    AnimationClock clock;
    PromptComposer& shown = open(PromptDraft{"Who called?", true, std::nullopt, true});
    ASSERT_TRUE(shown.nameField()->isVisibleTo(&shown));
    shown.saveBox()->click();
    // The draft changes at the click; only the row on screen waits for the fade.
    EXPECT_FALSE(model->composerDraft().save);
    clock.advance(20);
    EXPECT_TRUE(shown.nameField()->isVisibleTo(&shown)) << "gone before its fade ran";
    clock.advance(2000);
    EXPECT_FALSE(shown.nameField()->isVisibleTo(&shown)) << "faded out but still there, taking space and focus";
    shown.saveBox()->click();
    clock.advance(2000);
    EXPECT_TRUE(shown.nameField()->isVisibleTo(&shown));
    Motion::setInstant(wasInstant);
}

TEST_F(PromptComposerTest, TabMeetsCancelBeforeUsePromptAsTheyStand)
{
    PromptComposer& shown = open(PromptDraft{"Who called?", true, std::nullopt, true});
    std::vector<QString> order;
    QWidget* each = shown.field();
    // The focus chain is a ring, so the walk is bounded at 40 steps. It also holds widgets Tab
    // passes over, hence the check for Qt::TabFocus. Buttons are noted in the order met, so Use
    // Prompt before Cancel would fail the comparison.
    for (int steps = 0; steps < 40 && order.size() < 2; ++steps) {
        each = each->nextInFocusChain();
        auto* button = qobject_cast<QAbstractButton*>(each);
        if (button != nullptr && (button->focusPolicy() & Qt::TabFocus) &&
            (button->text() == QStringLiteral("Cancel") || button == shown.useButton()))
            order.push_back(button == shown.useButton() ? QStringLiteral("Use Prompt") : button->text());
    }
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Cancel"), QStringLiteral("Use Prompt")}));
}

TEST_F(PromptComposerTest, TheCountShowsOnlyWithSomethingToSay)
{
    struct Case {
        const char* what;
        size_t characters;
        bool shown;
    };
    for (const Case& c : {Case{"a short prompt", 20, false}, Case{"near the limit", 3700, true},
                          Case{"short again", 10, false}}) {
        PromptComposer& shown = open(PromptDraft{std::string(c.characters, 'a'), false, std::nullopt, true});
        // The count widget exists even for a short prompt. It is then hidden and its accessible
        // name is empty, so a screen reader is told nothing either.
        auto* count = shown.findChild<PromptCount*>();
        ASSERT_NE(count, nullptr) << c.what;
        EXPECT_EQ(count->isVisible(), c.shown) << c.what;
        EXPECT_EQ(count->accessibleName().isEmpty(), !c.shown) << c.what;
    }
}

// "Save to My Prompts" shows its box's edge at 3:1 on the composer's paper, ticked or not, in
// either scheme.
TEST_F(PromptComposerTest, TheSaveBoxShowsItsEdgeTickedOrNotInEitherScheme)
{
    PromptComposer& shown = open(PromptDraft{"Who called?"});
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        giveScheme(shown, scheme);
        for (const bool ticked : {false, true}) {
            shown.saveBox()->setChecked(ticked);
            // Lets the new scheme and tick take effect before the edge is measured.
            QApplication::processEvents();
            const double edge = indicatorEdgeContrast(*shown.saveBox());
            EXPECT_GE(edge, 3.0) << (scheme == ColorScheme::dark ? "dark" : "light")
                                 << (ticked ? ", ticked" : ", not ticked") << ": the edge shows at " << edge << ":1";
        }
    }
}

}  // namespace
}  // namespace ostrel::test
