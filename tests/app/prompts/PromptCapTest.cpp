/*
 * Checks how an edit to a prompt is cut to a limit of 4000 characters and how the count beside it
 * is worded. The table test asks PromptCap::decide about an edit, makes the resulting text with
 * applied, and counts that text again, so the decision and the count are held to the same idea of
 * a character. The caption tests only compare the words and the warning flag for given counts.
 */
#include "app/prompts/PromptCap.h"
#include "app/prompts/PromptCountCaption.h"

#include "support/FitTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

QString letters(qsizetype count)
{
    return QString(count, QLatin1Char('a'));
}

// The text after a change as the field makes it: the change whole, the fitting part, or nothing.
QString applied(const QString& current, qsizetype from, qsizetype length, const QString& inserted,
                const PromptCap::Decision& decision)
{
    if (decision.accepted)
        return QString(current).replace(from, length, inserted);
    // fitting is a length in QString's UTF-16 units, not in characters, so it can go straight to
    // left(). The selected text is still replaced when only part of the insertion goes in.
    if (decision.fitting > 0)
        return QString(current).replace(from, length, inserted.left(decision.fitting));
    // A refused change leaves the selection in place too: 50 letters selected in a text of 4100
    // are all still there.
    return current;
}

TEST(PromptCap, ChangesTakeWhatFitsAndBeepForTheRest)
{
    const QString family = QStringLiteral("👨‍👩‍👧");  // five code points, one character
    const QString accented = QStringLiteral("e\u0301");
    struct Case {
        const char* what;
        QString current;
        qsizetype from;
        qsizetype length;
        QString inserted;
        size_t charactersAfter;
        bool beep;
    };
    // The room is the limit less what stays after the selection is taken out. With 4000 letters
    // and 5 selected, 3995 stay, so 5 of the 8 new ones go in and the other 3 cause the beep. For
    // a text already over the limit the result decides: 4100 less 50 is still too long and is
    // refused, 4100 less 100 is not.
    const Case cases[] = {
        {"a paste past the limit keeps what fits", letters(3990), 3990, 0, letters(25), 4000, true},
        {"a letter at the limit is refused", letters(4000), 10, 0, QStringLiteral("b"), 4000, true},
        {"five replaced by eight at the limit keeps five", letters(4000), 100, 5, QStringLiteral("12345678"), 4000, true},
        {"a replacement no longer than the selection goes in", letters(4000), 0, 5, QStringLiteral("12345"), 4000, false},
        {"deleting within the limit goes through", letters(4000), 0, 3, QString(), 3997, false},
        {"over-long bound text: a small deletion is refused", letters(4100), 0, 50, QString(), 4100, true},
        {"over-long bound text: a deletion down to the limit goes", letters(4100), 0, 100, QString(), 4000, false},
        {"over-long bound text: typing is refused", letters(4100), 0, 0, QStringLiteral("b"), 4100, true},
        {"an emoji family is one character", letters(3999), 0, 0, family + family, 4000, true},
        {"a combining accent is part of its letter", letters(3999), 0, 0, accented + QStringLiteral("x"), 4000, true},
        {"a lone emoji fills the last place", letters(3999), 3999, 0, family, 4000, false},
        {"an empty insertion is fine", letters(10), 0, 0, QString(), 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decision = PromptCap::decide(c.current, c.from, c.length, c.inserted);
        EXPECT_EQ(decision.beep, c.beep);
        const QString after = applied(c.current, c.from, c.length, c.inserted, decision);
        EXPECT_EQ(PromptCap::count(after), c.charactersAfter);
    }
    // The fitting part ends between characters, never inside one.
    const auto cut = PromptCap::decide(letters(3999), 0, 0, family + family);
    // One place is left, so one family goes in whole: fitting is 8 units for that single
    // character.
    EXPECT_EQ(cut.fitting, family.size());
}

TEST(PromptCap, AHugePasteIsCountedOnlyAsFarAsItCouldFit)
{
    // Nothing past the allowance is looked at, so the answer is the one of a short text.
    const QString huge(10'000'000, QLatin1Char('x'));
    const auto decision = PromptCap::decide(letters(3990), 0, 0, huge);
    EXPECT_FALSE(decision.accepted);
    EXPECT_EQ(decision.fitting, 10);
}

using PromptCountCaptionTest = LocaleAndZone;

TEST_F(PromptCountCaptionTest, ShowsFromFourHundredBelowTheLimitAndWarnsAtIt)
{
    EXPECT_FALSE(PromptCountCaption::of(3599, 4000));
    // The caption starts at 4000 - 400 = 3600. The first string groups its digits, the second does
    // not, and the flag turns true at 4000 itself, not one past it.
    EXPECT_EQ(PromptCountCaption::of(3600, 4000),
              (PromptCountCaption{"3,600 of 4,000", "3600 of 4000 characters", false}));
    EXPECT_EQ(PromptCountCaption::of(3650, 4000)->text, "3,650 of 4,000");
    EXPECT_EQ(PromptCountCaption::of(4000, 4000),
              (PromptCountCaption{"4,000 of 4,000", "4000 of 4000 characters", true}));
    EXPECT_TRUE(PromptCountCaption::of(4100, 4000)->over);
}

}  // namespace
}  // namespace ostrel::test
