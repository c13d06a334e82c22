/*
 * Pins how a name is derived from prompt text: firstWords takes the first line that has words,
 * collapses its whitespace and shortens it to a limit. SavedPrompt and PromptDraft are then
 * checked for when that derived name is used and when a given name takes its place.
 */
#include "ostrelkit/prompts/PromptDraft.h"
#include "ostrelkit/prompts/PromptNaming.h"
#include "ostrelkit/prompts/SavedPrompt.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(PromptNaming, FirstWordsOfTheFirstLineWithWords)
{
    struct Case {
        std::string text;
        std::optional<std::string> expected;
    };
    const std::string fifty(50, 'a');
    // The limit of 40 does not count the ellipsis. In the "Remind me" case the 40th character is
    // the comma after "really", yet the name goes back to the space before that word. A single
    // long word has no space to go back to and is cut at 40.
    const Case cases[] = {
        {"  \n\t\r\n  Summarize   the\tweek  \nsecond", "Summarize the week"},
        {std::string(40, 'b'), std::string(40, 'b')},
        // 60 characters: cut at the last space within 40, trailing punctuation trimmed.
        {"Remind me of everything we said, really, about the plan", "Remind me of everything we said\u2026"},
        {fifty, std::string(40, 'a') + "\u2026"},
        {"\u2028 \u2029\x0b\x0c\r\n\xc2\x85", std::nullopt},
        {"", std::nullopt},
        // Characters, not code units: 41 flags are 41 characters.
        {[] { std::string s; for (int i = 0; i < 41; ++i) s += "\U0001F1EB\U0001F1F7"; return s; }(),
         [] { std::string s; for (int i = 0; i < 40; ++i) s += "\U0001F1EB\U0001F1F7"; return s + "\u2026"; }()},
        {"\u00ab\u00bfQu\u00e9 pas\u00f3 con el viaje que hicimos el a\u00f1o pasado?\u00bb",
         "Qu\u00e9 pas\u00f3 con el viaje que hicimos el\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromptNaming::firstWords(c.text, 40), c.expected) << c.text;
    // The cut lands after "two", yet the last space within the limit still ends the name.
    EXPECT_EQ(PromptNaming::firstWords("one two three", 7), "one\u2026");
}

TEST(PromptNaming, DisplayNamesAndDraftNames)
{
    SavedPrompt prompt{Uuid::random(), "   ", "List every plan\nwe made", PromptKind::holistic, Date{}, Date{}};
    EXPECT_EQ(prompt.displayName(), "List every plan");
    prompt.name = " Plans ";
    EXPECT_EQ(prompt.displayName(), "Plans");
    // With neither a name nor words in the text, a saved prompt shows a fixed name, while the
    // draft below gives an empty one.
    prompt.name = "";
    prompt.text = "\n \n";
    EXPECT_EQ(prompt.displayName(), "New Prompt");

    PromptDraft draft;
    EXPECT_EQ(draft, PromptDraft{});
    draft.text = "\n\n";
    EXPECT_EQ(draft.name(), "");
    draft.text = "What did we decide?";
    EXPECT_EQ(draft.name(), "What did we decide?");
    draft.setName("");
    EXPECT_EQ(draft.name(), "");  // a typed empty name stays empty
    // 61 characters in 63 bytes: the limit is 60 characters, so one é goes and the other stays
    // whole.
    draft.setName(std::string(59, 'x') + "\u00e9\u00e9");
    EXPECT_EQ(draft.name(), std::string(59, 'x') + "\u00e9");
}
