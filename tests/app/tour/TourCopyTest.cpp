/*
 * Pins the tour's wording: the sentence of a step, its title and intro, the step counter and the
 * text given to screen readers. The wording depends on the step and on the page's facts, namely
 * whether a chip is in view, whether the main action saves a file, and whether the Quick Copy keys
 * and a tray are there. Comparisons go through std::string so that a failure prints readable text.
 */
#include "app/tour/TourCopy.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The sentence joins these with plus signs, as in "Super+Alt+L".
const QStringList keys{QStringLiteral("Super"), QStringLiteral("Alt"), QStringLiteral("L")};

// The Quick Copy facts the tour reads: the keys, whether they work, whether a tray is there.
TourController::QuickCopy quickCopy(bool works, bool trayAvailable = true)
{
    return {.keys = keys, .works = works, .trayAvailable = trayAvailable, .trigger = {}};
}

TEST(TourCopy, TheReadSentenceWithAChipKeepsItsWordsTogether)
{
    // The two flags after the step are whether a chip is in view and whether the main action is
    // Save.
    const QString plain = TourCopy::sentence(TourStep::read, false, false, quickCopy(true));
    const QString chip = TourCopy::sentence(TourStep::read, true, false, quickCopy(true));
    EXPECT_EQ(plain.toStdString(), "Read before you send. Ostrel flags card numbers and passwords.");
    EXPECT_EQ(chip.toStdString(),
              "Read before you send. Ostrel flags card\u00A0numbers and passwords. Click one\u00A0to\u00A0hide\u00A0it.");
    // One no-break space holds "card numbers" together and three hold "one to hide it"; the
    // sentence without a chip has ordinary spaces throughout.
    EXPECT_EQ(chip.count(QChar(0x00A0)), 4);
    EXPECT_EQ(plain.count(QChar(0x00A0)), 0);
}

TEST(TourCopy, SentencesFollowThePage)
{
    // Working keys decide the Quick Copy sentence whether or not there is a tray. Without them the
    // tray icon is offered if there is one, and the bound command is named in both cases.
    struct Case {
        TourStep step;
        bool heroIsSave;
        bool works;
        bool trayAvailable;
        const char* sentence;
    } cases[] = {
        {TourStep::who, false, true, true, "Pick a conversation. Search finds names and messages."},
        {TourStep::howMuch, false, true, true, "Choose how much to send. Drag the timeline for exact dates."},
        {TourStep::whichAI, false, true, true, "Pick your AI. Ostrel tells you if it fits, and what to trim."},
        {TourStep::prompts, false, true, true, "Add a prompt, or write your own. Save the ones you use often."},
        {TourStep::copy, false, true, true, "Copy, then paste into a new chat."},
        {TourStep::copy, true, true, true, "Too long to paste. Save a file, then upload it to a new chat."},
        {TourStep::quickCopy, false, true, true, "Quick Copy works from any app. Press Super+Alt+L, type a name, press Return."},
        {TourStep::quickCopy, false, false, true,
         "Quick Copy works from any app. Open it from the tray icon or with a key you bind to ostrel quick-copy, "
         "type a name, press Return."},
        // A desktop without a tray (GNOME's default, weston): the command a desktop key runs.
        {TourStep::quickCopy, false, false, false,
         "Quick Copy works from any app. Open it with a key you bind to ostrel quick-copy, type a name, press Return."},
        {TourStep::quickCopy, false, true, false, "Quick Copy works from any app. Press Super+Alt+L, type a name, press Return."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TourCopy::sentence(c.step, false, c.heroIsSave, quickCopy(c.works, c.trayAvailable)).toStdString(), c.sentence);
}

TEST(TourCopy, HeadingsIntroAndSpokenText)
{
    EXPECT_EQ(TourCopy::title(TourStep::copy, false, QStringLiteral("Claude")).toStdString(), "Copy for Claude");
    EXPECT_EQ(TourCopy::title(TourStep::copy, true, QStringLiteral("Claude")).toStdString(), "Save for Upload");
    EXPECT_EQ(TourCopy::title(TourStep::read, false, {}).toStdString(), "Read and protect");
    // The intro belongs to the first step, so the second has none even for an audience that was
    // greeted.
    EXPECT_FALSE(TourCopy::intro(TourStep::howMuch, TourController::Audience::existing));
    EXPECT_EQ(TourCopy::intro(TourStep::who, TourController::Audience::replay), QStringLiteral("Here is how Ostrel works."));

    const std::optional<QString> intro = TourCopy::intro(TourStep::who, TourController::Audience::existing);
    // Spoken text is built in the order intro, title, position, sentence. Without an intro it
    // begins at the title, with no stray space or full stop in front.
    EXPECT_EQ(TourCopy::spoken(intro, QStringLiteral("Who"), TourStep::who, QStringLiteral("S.")).toStdString(),
              "Ostrel has a new look. Here is where everything lives. Who, step 1 of 7. S.");
    EXPECT_EQ(TourCopy::spoken(std::nullopt, QStringLiteral("How much"), TourStep::howMuch, QStringLiteral("S."))
                  .toStdString(),
              "How much, step 2 of 7. S.");
    EXPECT_EQ(TourCopy::quickCopySpoken(QStringLiteral("S.")).toStdString(), "Quick Copy, step 7 of 7. S.");
    EXPECT_EQ(TourCopy::counter(TourStep::howMuch).toStdString(), "2 of 7");
}

}  // namespace
}  // namespace ostrel
