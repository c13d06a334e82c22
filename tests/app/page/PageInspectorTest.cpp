/*
 * Checks that the inspector, its review list, its range counts and its prompt picker follow the
 * app's model. The tests change the model or work a control, then read the widgets, the settings
 * or the pixels of a grabbed window. What the widgets show comes either from a generated
 * conversation, opened and settled, or from a render built by hand with marks at known places.
 * Review rows are made anew for a render and the old ones go by deferred deletion, so tests that
 * count or list rows flush those deletions first. Motion's switches are global, so tests that turn
 * animation on put them back at the end.
 */
#include "app/page/PageInspector.h"
#include "app/page/RangeFacts.h"
#include "app/page/ReviewList.h"
#include "app/style/GlassMenuButton.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/style/RollingNumber.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/Switch.h"

#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace ostrel;

namespace {

// The base fixture supplies the model and the home it reads from; the helpers here bring them into
// a known state. Those that use FAIL stop only themselves, so a caller that cannot go on without
// the result wraps the call in ASSERT_NO_FATAL_FAILURE.
class PageInspectorTest : public test::ReadyModelTest {
protected:
    // Picks the first conversation of the wanted kind with more than 20 messages and lets the home
    // settle, so that its records and stats have arrived before the test reads them.
    void open(bool group)
    {
        for (const Conversation& conversation : model->conversations())
            if (conversation.isGroup == group && conversation.messageCount > 20) {
                model->select(conversation.id);
                home.settle();
                return;
            }
        FAIL() << "no conversation of that kind";
    }
    // Finds a switch by the name a screen reader would speak, so renaming that label breaks the
    // lookup. With no match the result is null, which callers assert on before using it.
    static Switch* switchNamed(const QWidget& root, const QString& name)
    {
        for (Switch* found : root.findChildren<Switch*>())
            if (found->accessibleName() == name)
                return found;
        return nullptr;
    }
    // Opens a conversation of the generated home with a flagged item.
    void openFlagged()
    {
        // Whether a conversation has a flagged item is known only from its render, so each one has
        // to be selected and settled before its marks can be looked at. The first match is left
        // selected for the test.
        for (const Conversation& conversation : model->conversations()) {
            model->select(conversation.id);
            home.settle();
            if (model->renderedResult() && !model->renderedResult()->highlightMarks().empty())
                return;
        }
        FAIL() << "no conversation with a flagged item";
    }
    // A render holding `flagged` password marks and `redacted` redaction marks, one every
    // ten units of a text of digits.
    void renderMarks(int flagged, int redacted)
    {
        // Flagged marks come first and redactions follow. With 2 and 2 the text is 50 units long,
        // the passwords start at 0 and 10 and the redactions at 20 and 30. Each mark covers 9 of
        // its 10 units, so neighbours never touch, and the 10 spare units keep the text from being
        // empty when both counts are zero.
        Transcript::RenderResultBuilder builder;
        builder.text() = std::u16string(static_cast<size_t>(10 * (flagged + redacted) + 10), u'7');
        for (int i = 0; i < flagged; ++i)
            builder.addHighlightMark({{10 * i, 9}, SecretCategory::password});
        // Starting at 10 * flagged puts the redactions after the last password, and the numbered
        // id ("g0", "g1") makes each redaction a different one.
        for (int j = 0; j < redacted; ++j)
            builder.addRedactedMark({{10 * (flagged + j), 9}, Redaction{"g" + std::to_string(j), std::nullopt}});
        // Handing the render straight to the model replaces the one made from the conversation, so
        // the counts in a test do not depend on the generated messages.
        model->setRenderedResult(std::make_shared<Transcript::RenderResult>(builder.finish()));
    }
    // An inspector filling `window`, shown in `scheme` and laid out.
    PageInspector* shownInspector(QWidget& window, ColorScheme scheme)
    {
        // The window is the parent and deletes the inspector, so the returned pointer is good only
        // while the caller's window lives.
        auto* inspector = new PageInspector(*model, &window);
        (new QVBoxLayout(&window))->addWidget(inspector);
        window.resize(320, 1000);
        // The scheme is given before the window is shown, and the events are processed after it,
        // so that a grab finds the widgets laid out and in their final colours.
        test::giveScheme(window, scheme);
        window.show();
        QCoreApplication::processEvents();
        return inspector;
    }
};

}  // namespace

TEST_F(PageInspectorTest, DisabledWithoutRecordsAndEnabledOnceTheyLoad)
{
    model->select(std::nullopt);
    home.settle();
    // Makes sure the starting state really is one without records; otherwise the disabled checks
    // below would say nothing about it.
    ASSERT_TRUE(model->fullRecords().empty());
    PageInspector inspector(*model);
    Switch* media = switchNamed(inspector, QStringLiteral("Media tags"));
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->isEnabled());
    EXPECT_FALSE(inspector.findChild<QLineEdit*>(QStringLiteral("inspectorTopic"))->isEnabled());
    // The inspector already exists here, so the same switch has to react to the newly loaded
    // records instead of being set up right once in the constructor.
    open(false);
    EXPECT_TRUE(media->isEnabled());
}

// The media and reactions switches say what is kept while the model stores what is dropped, so
// checked means the flag is false. The group events switch is not inverted: unchecking it makes
// showSystemEvents false. The settings are read as well, which shows that a click is stored and
// not just held in the model.
TEST_F(PageInspectorTest, SwitchesWriteTheInverseDropFlagsAndGroupEventsOnlyInGroups)
{
    open(false);
    PageInspector inspector(*model);
    inspector.show();
    Switch* media = switchNamed(inspector, QStringLiteral("Media tags"));
    Switch* reactions = switchNamed(inspector, QStringLiteral("Reactions"));
    Switch* events = switchNamed(inspector, QStringLiteral("Group events"));
    ASSERT_TRUE(media && reactions && events);
    EXPECT_TRUE(media->isChecked());
    EXPECT_TRUE(reactions->isChecked());
    // isVisibleTo asks whether the switch would show inside the inspector, so it tells a switch
    // hidden on purpose from one whose parents are not on screen.
    EXPECT_FALSE(events->isVisibleTo(&inspector));

    media->click();
    EXPECT_TRUE(model->trim().dropAttachmentPlaceholders);
    EXPECT_EQ(home.settings.boolean("trim.dropAttachmentPlaceholders"), true);
    EXPECT_FALSE(media->isChecked());
    reactions->click();
    EXPECT_TRUE(model->trim().dropReactions);
    // Changes the flag behind the switch's back: the switch must go back to checked by listening
    // to the model, without a click.
    model->setDropReactions(false);
    EXPECT_TRUE(reactions->isChecked()) << "the switch follows the model";

    open(true);
    ASSERT_TRUE(events->isVisibleTo(&inspector));
    EXPECT_TRUE(events->isChecked());
    events->click();
    EXPECT_FALSE(model->showSystemEvents());
    EXPECT_EQ(home.settings.boolean("groups.showSystemEvents"), false);
}

// The secret check runs over the filled-in prompt, not just its template: "Check {topic} now" is
// harmless until the topic holds a password. It has to run again when the topic, the set of
// detectors or the prompt changes, and each of the three is tried here.
TEST_F(PageInspectorTest, PromptCheckFollowsEachKeystrokeAndTheCategories)
{
    open(false);
    PageInspector inspector(*model);
    EXPECT_FALSE(inspector.showsSecretWarning());
    EXPECT_EQ(inspector.previewText(), "The prompt goes after the transcript, so the AI reads everything first.");

    Prompt fillIn = Prompt::oneOff("Check {topic} now");
    fillIn.fillIn = true;
    model->setPrompt(fillIn);
    auto* topic = inspector.findChild<QLineEdit*>(QStringLiteral("inspectorTopic"));
    ASSERT_NE(topic, nullptr);
    EXPECT_FALSE(topic->isHidden());
    // An empty topic leaves the spaces on both sides of the placeholder, hence the two spaces in a
    // row.
    EXPECT_EQ(inspector.previewText(), "Check  now");

    // Typed into the field, no time passing: the warning comes with the keystroke.
    QTest::keyClicks(topic, QStringLiteral("password: hunter22"));
    EXPECT_EQ(model->fillInTopic(), "password: hunter22");
    EXPECT_EQ(inspector.previewText(), "Check password: hunter22 now");
    EXPECT_TRUE(inspector.showsSecretWarning());

    // Text and topic stay the same; switching off the password category alone takes the warning
    // away, and switching it on brings it back.
    model->setDetector(SecretCategory::password, false);
    EXPECT_FALSE(inspector.showsSecretWarning());
    model->setDetector(SecretCategory::password, true);
    EXPECT_TRUE(inspector.showsSecretWarning());
    model->setPrompt(std::nullopt);
    EXPECT_FALSE(inspector.showsSecretWarning());
    EXPECT_TRUE(topic->isHidden());
}

TEST_F(PageInspectorTest, ReviewListShowsEightRowsTheRestAndRedactAllFromTwo)
{
    open(false);
    ReviewList list(*model);
    list.show();
    const auto redactAll = [&] { return list.findChild<HeroButton*>(QStringLiteral("reviewRedactAll")); };
    const auto more = [&] { return list.findChild<QLabel*>(QStringLiteral("reviewMore")); };
    // Old rows stay children of the list until their deferred deletion is delivered, so without
    // this flush findChildren would count them along with the new ones.
    const auto rows = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list.findChildren<QWidget*>(QStringLiteral("reviewRow")).size();
    };

    // One flagged item has its own button in its row, so Redact All stays hidden until a second
    // one is found.
    renderMarks(1, 0);
    EXPECT_EQ(list.summary(), "1 found");
    EXPECT_FALSE(redactAll()->isVisibleTo(&list));
    renderMarks(2, 0);
    EXPECT_TRUE(redactAll()->isVisibleTo(&list));
    EXPECT_EQ(redactAll()->text(), "Redact All 2");
    EXPECT_EQ(redactAll()->accessibleName(), "Redact All, 2 items") << "read aloud, the number says what it counts";

    // 10 flagged and 3 redacted make 13 items: 8 get a row and the other 5 are counted in the line
    // below. Redact All says 10, because it counts every flagged item, with or without a row, and
    // leaves out the redacted ones.
    renderMarks(10, 3);
    EXPECT_EQ(list.summary(), QString::fromUtf8("10 found \u00b7 3 redacted"));
    EXPECT_EQ(rows(), 8);
    ASSERT_TRUE(more()->isVisibleTo(&list));
    EXPECT_EQ(more()->text(), "5 more in the transcript");
    EXPECT_EQ(redactAll()->text(), "Redact All 10");

    // Redactions alone still fill rows and the summary, but the summary drops its "found" half and
    // there is nothing left for Redact All to act on.
    renderMarks(0, 3);
    EXPECT_EQ(list.summary(), "3 redacted");
    EXPECT_EQ(rows(), 3);
    EXPECT_FALSE(more()->isVisibleTo(&list));
    EXPECT_FALSE(redactAll()->isVisibleTo(&list));
    for (SecondaryGlassButton* button : list.findChildren<SecondaryGlassButton*>())
        EXPECT_EQ(button->text(), "Unredact");

    // A null render must be taken as nothing flagged, and the rows of the previous render must go.
    model->setRenderedResult(nullptr);
    EXPECT_EQ(list.summary(), "Nothing flagged");
    EXPECT_EQ(rows(), 0);
}

TEST_F(PageInspectorTest, RowsSpeakTheirMaskedItem)
{
    open(false);
    ReviewList list(*model);
    Transcript::RenderResultBuilder builder;
    // The marks are counted in units of this text. "key " takes 4, so the API key starts at 4 and
    // its 23 units end at 27; " and " takes 5 more, which puts the four-digit code at 32.
    builder.text() = u"key sk-abcdefghijklmnop1234 and 4821";
    builder.addHighlightMark({{4, 23}, SecretCategory::apiKey});
    builder.addHighlightMark({{32, 4}, SecretCategory::standingCode});
    model->setRenderedResult(std::make_shared<Transcript::RenderResult>(builder.finish()));
    QStringList names;
    for (QAbstractButton* button : list.findChildren<QAbstractButton*>())
        names << button->accessibleName();
    // The long key is told by its last four characters. The code has just four, so an ending would
    // give all of it away, and its name is the category alone. After "Redact" the category starts
    // in lower case, except for an abbreviation such as API.
    EXPECT_TRUE(names.contains("API key ending 1234")) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Redact API key ending 1234")) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Door or PIN code")) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Redact door or PIN code")) << names.join(" | ").toStdString();
}

TEST_F(PageInspectorTest, RedactThenUnredactFromTheRows)
{
    ASSERT_NO_FATAL_FAILURE(openFlagged());
    ReviewList list(*model);
    list.show();
    // Focus belongs to the active window, so without this focusWidget() could not report the
    // button focused below.
    QApplication::setActiveWindow(&list);
    // Looked up anew for each use, because each render replaces the rows and a button kept from
    // before would be deleted by the flush.
    const auto firstAction = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list.findChildren<SecondaryGlassButton*>().value(0);
    };
    const size_t flagged = model->renderedResult()->highlightMarks().size();
    ASSERT_EQ(firstAction()->text(), "Redact");
    // Pressed from the keyboard: the keyboard stays on the row's button, whatever it now says.
    firstAction()->setFocus(Qt::TabFocusReason);
    firstAction()->click();
    home.settle();
    // The item moves from one list of marks to the other: one flagged fewer, one redacted more.
    // Pressing Unredact must bring back the exact count from the start.
    EXPECT_EQ(model->renderedResult()->highlightMarks().size(), flagged - 1);
    ASSERT_EQ(model->renderedResult()->redactedMarks().size(), 1u);
    ASSERT_EQ(firstAction()->text(), "Unredact");
    EXPECT_EQ(QApplication::focusWidget(), firstAction()) << "the keyboard stays on the row, now Unredact";
    firstAction()->click();
    home.settle();
    EXPECT_EQ(model->renderedResult()->highlightMarks().size(), flagged);
    EXPECT_TRUE(model->renderedResult()->redactedMarks().empty());
    EXPECT_EQ(QApplication::focusWidget(), firstAction()) << "and on it again once it says Redact";
}

// A press can reach a row after the page was rendered anew and before the row is dropped (it
// goes when the event loop gets to it): it redacts the row's own item, not the text the new
// render holds at the item's old place.
TEST_F(PageInspectorTest, ARowPressedAfterTheRenderChangedRedactsItsOwnItem)
{
    ASSERT_NO_FATAL_FAILURE(openFlagged());
    const Transcript::OutputRange mark = model->renderedResult()->highlightMarks().front().outputRange;
    // The redactions that belong to the item are taken before the render changes, since afterwards
    // the same range covers other text.
    const std::vector<Redaction> own = model->renderedResult()->redactions(mark);
    ASSERT_FALSE(own.empty());
    ReviewList list(*model);
    list.show();
    // A QPointer turns null when the row is deleted, so the handler below can tell whether the old
    // button is still there to be pressed.
    QPointer<SecondaryGlassButton> before = list.findChildren<SecondaryGlassButton*>().value(0);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->text(), "Redact");

    // Names become "Person 1" and the like: every later offset of the text moves. The press
    // comes just after the list made its rows anew for that render (it listens first).
    bool pressed = false;
    // Qt calls slots in the order they were connected. The list connected in its constructor, so
    // by the time this handler runs it has already made its new rows, while the old button still
    // waits for deletion.
    QObject::connect(model.get(), &AppModel::renderedResultChanged, &list, [&] {
        const auto& result = model->renderedResult();
        // Skips renders in which the first mark has not moved, because there the old offsets would
        // still be right and the test would prove nothing.
        if (pressed || !before || !result || result->highlightMarks().empty() ||
            result->highlightMarks().front().outputRange == mark)
            return;
        // Set before the click, since the click redacts and so leads to another render, which
        // would come back into this handler and press again.
        pressed = true;
        // Review leaves the item selected; the press takes the selection away with it.
        const Transcript::OutputRange moved = result->highlightMarks().front().outputRange;
        model->setSelectionOutputRange(TextRange{moved.location, moved.length});
        before->click();
    });
    model->setAnonymizeSpeakers(true);
    home.settle();
    ASSERT_TRUE(pressed) << "the render moved the item while the old row was still there";
    // The whole set is compared, so the test fails if the wrong item is redacted and also if
    // another is redacted along with the right one.
    RedactionSet expected;
    for (const Redaction& redaction : own)
        expected.add(redaction);
    EXPECT_EQ(model->redactions(), expected);
    EXPECT_FALSE(model->selectionOutputRange()) << "the selection stays on the redacted item";
}

// Rows are created after the links below them, and Qt by default puts a new widget at the end of
// the focus chain. The list therefore has to place its rows ahead of the links itself, or Tab
// would reach the links first.
TEST_F(PageInspectorTest, TabMeetsTheRowsBeforeTheLinksUnderThem)
{
    open(false);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* above = new QPushButton(QStringLiteral("Above"), &window);
    column->addWidget(above);
    auto* list = new ReviewList(*model, &window);
    column->addWidget(list);
    // Rows made after the list: a render that flags two items.
    renderMarks(2, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> order;
    // The focus chain is a ring through all widgets of the window, including those Tab skips. The
    // walk ends back at the button it started from or after eight names, and keeps only buttons in
    // the list that take Tab and are not hidden.
    for (QWidget* each = above->nextInFocusChain(); each != above && order.size() < 8; each = each->nextInFocusChain())
        if ((each->focusPolicy() & Qt::TabFocus) && list->isAncestorOf(each) && each->isVisibleTo(list))
            if (auto* button = qobject_cast<QAbstractButton*>(each))
                order.push_back(button->accessibleName().isEmpty() ? button->text().toStdString()
                                                                   : button->accessibleName().toStdString());
    ASSERT_GE(order.size(), 3u);
    // Matches by prefix, so "Redact password" finds "Redact password, 1 of 2". A name that is not
    // there gives order.size(), which makes the comparison fail if the rows are missing from the
    // chain.
    const auto at = [&](const std::string& start) {
        return std::find_if(order.begin(), order.end(), [&](const std::string& name) { return name.rfind(start, 0) == 0; }) -
               order.begin();
    };
    EXPECT_LT(at("Redact password"), at("Choose what gets flagged")) << ::testing::PrintToString(order);
}

TEST_F(PageInspectorTest, RangeCountsRollInPlaceAndAreReadWithTheirLabel)
{
    test::AnimationClock clock;
    // Animations are switched on for this test, and the old setting is kept so that the last line
    // can restore it for the tests that follow.
    const bool wasInstant = Motion::instant();
    Motion::setInstant(false);
    open(false);
    PageInspector inspector(*model);
    auto* facts = inspector.findChild<RangeFacts*>();
    ASSERT_NE(facts, nullptr);
    RollingNumber* messages = facts->value(QStringLiteral("Messages"));
    ASSERT_NE(messages, nullptr);
    ConversationStats stats = *model->stats();
    stats.messages = 1234;
    model->setStats(stats);
    // The row must be updated and not rebuilt: a new RollingNumber would have no old value to roll
    // from.
    EXPECT_EQ(facts->value(QStringLiteral("Messages")), messages) << "the same row takes the new count";
    // Text and accessible name hold the final count at once; only the drawn digits lag behind.
    // After 16 ms they are still rolling, and after 2000 more they have stopped.
    EXPECT_EQ(messages->text(), QStringLiteral("1,234"));
    EXPECT_EQ(messages->parentWidget()->accessibleName(), QStringLiteral("Messages, 1,234"));
    clock.advance(16);
    EXPECT_TRUE(messages->digits().rolling());
    clock.advance(2000);
    EXPECT_FALSE(messages->digits().rolling());

    // Without stats there is no count to show, so the row itself goes and the lookup by label
    // finds nothing.
    model->setStats(std::nullopt);
    EXPECT_EQ(facts->value(QStringLiteral("Messages")), nullptr);
    Motion::setInstant(wasInstant);
}

TEST_F(PageInspectorTest, ANewPromptFadesTheTopicAndCrossFadesThePreviewButATopicKeystrokeDoesNot)
{
    test::AnimationClock clock;
    const bool wasInstant = Motion::instant();
    Motion::setInstant(false);
    open(false);
    PageInspector inspector(*model);
    inspector.show();
    auto* topic = inspector.findChild<QLineEdit*>(QStringLiteral("inspectorTopic"));
    ASSERT_NE(topic, nullptr);
    Prompt fillIn = Prompt::oneOff("Check {topic} now");
    fillIn.fillIn = true;
    struct Case {
        bool reduceMotion;
        // Has to fall inside both the topic's fade and the preview's cross-fade, since both are
        // expected strictly between 0 and 1 at this moment. Changing a duration may mean changing
        // these numbers.
        int midway;  // milliseconds into the change
    };
    // Reduced motion still fades, so both cases go through the same checks and differ only in the
    // moment at which they look.
    for (const Case& c : {Case{false, 60}, Case{true, 100}}) {
        Motion::setReduceMotion(c.reduceMotion);
        model->setPrompt(fillIn);
        clock.advance(c.midway);
        EXPECT_FALSE(topic->isHidden()) << "the field is in the stack as it fades in";
        EXPECT_GT(inspector.topicOpacity(), 0.0) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(inspector.topicOpacity(), 1.0) << "reduce motion " << c.reduceMotion;
        EXPECT_GT(inspector.previewCrossing(), 0.0) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(inspector.previewCrossing(), 1.0) << "reduce motion " << c.reduceMotion;
        EXPECT_EQ(inspector.previewText(), "Check  now") << "the new text is the preview at once";
        clock.advance(2000);
        EXPECT_DOUBLE_EQ(inspector.topicOpacity(), 1.0);
        EXPECT_DOUBLE_EQ(inspector.previewCrossing(), 1.0);

        // Typing the topic changes the words, not the prompt: nothing fades.
        QTest::keyClicks(topic, QStringLiteral("tea"));
        EXPECT_EQ(inspector.previewText(), "Check tea now");
        EXPECT_DOUBLE_EQ(inspector.previewCrossing(), 1.0);
        // Empties the topic left by the typing. Otherwise the second case would start with "Check
        // tea now" where it expects "Check  now".
        model->setFillInTopic("");

        // Leaving goes in the other order from arriving: the field must stay unhidden until its
        // opacity has run out, because hiding it at once would cut the fade off.
        model->setPrompt(std::nullopt);
        clock.advance(c.midway);
        EXPECT_FALSE(topic->isHidden()) << "the field stays in the stack while it fades out";
        EXPECT_GT(inspector.topicOpacity(), 0.0) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(inspector.topicOpacity(), 1.0) << "reduce motion " << c.reduceMotion;
        clock.advance(2000);
        EXPECT_TRUE(topic->isHidden()) << "faded out, it leaves the stack";
        EXPECT_DOUBLE_EQ(inspector.previewCrossing(), 1.0);
    }
    Motion::setReduceMotion(false);

    // A prompt picked by a key press changes at once.
    Motion::setKeyEventProbe([] { return true; });
    model->setPrompt(fillIn);
    EXPECT_DOUBLE_EQ(inspector.topicOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(inspector.previewCrossing(), 1.0);
    Motion::setKeyEventProbe({});
    Motion::setInstant(wasInstant);
}

// The prompt picker's menu, a window of its own, opens in the scheme of the window it opens
// from: in a dark window, on dark paper.
TEST_F(PageInspectorTest, ThePromptPickerOpensInTheSchemeOfItsWindow)
{
    QWidget window;
    auto* inspector = new PageInspector(*model, &window);
    (new QVBoxLayout(&window))->addWidget(inspector);
    window.resize(320, 700);
    test::giveScheme(window, ColorScheme::dark);
    window.show();
    auto* picker = inspector->findChild<GlassMenuButton*>(QStringLiteral("inspectorPromptPicker"));
    ASSERT_NE(picker, nullptr);
    // The menu is a top-level window and does not simply share the look of the window around the
    // picker, so its scheme and palette are checked once it has been opened.
    QMenu* menu = picker->menu();
    const QColor drawnOn = test::openedPaper(*menu, window);
    EXPECT_EQ(colorSchemeOf(menu), ColorScheme::dark);
    EXPECT_EQ(menu->palette().color(QPalette::Window), window.palette().color(QPalette::Window));
    // A right palette does not prove that the menu paints with it, so the drawn colour is compared
    // too. A ratio of 1 means the same colour; below 1.5 leaves room for a slight tint but not for
    // light paper in a dark window.
    EXPECT_LT(test::contrastRatio(drawnOn, window.palette().color(QPalette::Window)), 1.5)
        << "the menu is drawn on " << drawnOn.name().toStdString();
}

// The warning under a prompt that looks like it holds a password reads at 4.5:1 on the
// inspector's paper in either scheme.
TEST_F(PageInspectorTest, TheSecretWarningReadsInEitherScheme)
{
    open(false);
    // Set before the loop, so each inspector finds the prompt in the model when it is built and
    // shows the warning from the start.
    model->setPrompt(Prompt::oneOff("Log in with password: hunter22 and check."));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        PageInspector* inspector = shownInspector(window, scheme);
        ASSERT_TRUE(inspector->showsSecretWarning());
        auto* warning = inspector->findChild<QWidget*>(QStringLiteral("inspectorPromptWarning"));
        ASSERT_NE(warning, nullptr);
        // Contrast is measured on the painted pixels, cut down to the warning's own rectangle in
        // window coordinates. That way it includes opacity and whatever lies behind the text,
        // which the palette colours alone would not show.
        const QImage picture = window.grab().toImage();
        const double contrast =
            test::inkContrast(picture.copy(QRect(warning->mapTo(&window, QPoint(0, 0)), warning->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the warning reads at "
                                 << contrast << ":1";
    }
}

// The transcript file's tile is dimmed while flagged items wait for review, but the line that
// says so still reads at 4.5:1 in either scheme.
TEST_F(PageInspectorTest, TheUnreadyFileTileStillSaysWhyReadably)
{
    openFlagged();
    renderMarks(2, 0);
    home.settle();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        PageInspector* inspector = shownInspector(window, scheme);
        QWidget* tile = inspector->findChild<QWidget*>(QStringLiteral("dragOutFile"));
        ASSERT_NE(tile, nullptr);
        QLabel* hint = nullptr;
        // The label is found by its exact words, which also proves that the tile is in its waiting
        // state; a tile ready to be dragged would fail here and not be measured by mistake.
        for (QLabel* label : tile->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Review the flagged items first."))
                hint = label;
        ASSERT_NE(hint, nullptr) << "the tile is not waiting for a review";
        const QImage picture = window.grab().toImage();
        const double contrast = test::inkContrast(picture.copy(QRect(hint->mapTo(&window, QPoint(0, 0)), hint->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the hint reads at "
                                 << contrast << ":1";
    }
}

// Rows that would read alike (two passwords too short to show an ending, every redaction) are
// told apart by their place among them, on the row and on its Redact button.
TEST_F(PageInspectorTest, ReviewRowsThatReadAlikeAreToldApart)
{
    open(false);
    ReviewList list(*model);
    list.show();
    // The texts are nine sevens each, so nothing in the items themselves could tell the rows
    // apart.
    renderMarks(2, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    for (QWidget* row : list.findChildren<QWidget*>(QStringLiteral("reviewRow")))
        for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
            if (!button->accessibleName().isEmpty())
                names << button->accessibleName();
    // Numbering runs within each group of equal names: passwords are 1 and 2 of 2, and so are the
    // redactions, not 3 and 4 of 4. A password row gives two names, its own and that of its Redact
    // button, while a redacted row gives one, as buttons without an accessible name are left out.
    const QStringList expected{"Password, 1 of 2", "Redact password, 1 of 2", "Password, 2 of 2",
                               "Redact password, 2 of 2", "Redacted, Removed from the copy, 1 of 2",
                               "Redacted, Removed from the copy, 2 of 2"};
    EXPECT_EQ(names, expected) << names.join(" | ").toStdString();

    // With one of each kind no two names are equal, so the "1 of 1" that plain numbering would
    // give must not appear.
    renderMarks(1, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    names.clear();
    for (QWidget* row : list.findChildren<QWidget*>(QStringLiteral("reviewRow")))
        for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
            if (!button->accessibleName().isEmpty())
                names << button->accessibleName();
    const QStringList alone{"Password", "Redact password", "Redacted, Removed from the copy"};
    EXPECT_EQ(names, alone) << "a row no other reads like keeps its plain name";
}
