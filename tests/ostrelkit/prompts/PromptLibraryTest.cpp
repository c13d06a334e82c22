/*
 * Checks the built-in prompts and the forms in which a prompt is shown and sent. The compiled-in
 * list must equal the shipped JSON resource, and loading from a folder falls back on that list
 * when the resource can't be used. The remaining tests follow a single prompt: how its topic is
 * filled in, how its group variant is chosen, and how one-off, saved and copied prompts are made.
 */
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/SavedPrompt.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

// The result refers into the list that builtin() returns and is valid only as long as that list.
// An unknown id throws, which fails the test and names the id.
const Prompt& builtinPrompt(std::string_view id)
{
    for (const Prompt& prompt : PromptLibrary::builtin())
        if (prompt.id == id)
            return prompt;
    throw std::runtime_error("no built-in prompt " + std::string(id));
}

// Used alone and next to a broken entry, to show that one bad prompt spoils a list that would
// otherwise load.
const std::string validPrompt = R"({"id":"mine","title":"T","body":"B","kind":"needle","fillIn":false})";

}  // namespace

TEST(PromptLibrary, TheCompiledInListAndTheShippedResourceAgree)
{
    const auto& prompts = PromptLibrary::builtin();
    std::vector<std::string> ids;
    for (const Prompt& prompt : prompts) {
        ids.push_back(prompt.id);
        EXPECT_EQ(prompt.origin, PromptOrigin::ostrel());
        // "find" alone asks for a topic, and "summarize" alone has a separate body for groups; the
        // filling tests below rely on both.
        EXPECT_EQ(prompt.fillIn, prompt.id == "find");
        EXPECT_EQ(prompt.groupBody.has_value(), prompt.id == "summarize");
    }
    // The order is part of the check, not just the set of ids.
    EXPECT_EQ(ids, (std::vector<std::string>{"summarize", "tone", "commitments", "timeline", "find", "draft_reply"}));
    EXPECT_EQ(builtinPrompt("find").title, "Find what we said about\u2026");
    EXPECT_EQ(builtinPrompt("commitments").kind, PromptKind::needle);
    EXPECT_EQ(builtinPrompt("find").kind, PromptKind::needle);
    EXPECT_EQ(builtinPrompt("timeline").kind, PromptKind::holistic);

    const auto shipped = std::filesystem::path(OSTREL_SOURCE_DIR) / "data";
    const auto bytes = ostrel::test::readFile(shipped / PromptLibrary::resourceName);
    // Whole prompts are compared, so a change to the compiled-in list or to the resource has to be
    // made in both.
    EXPECT_EQ(PromptLibrary::decode(std::string(bytes.begin(), bytes.end())), prompts);
}

TEST(PromptLibrary, AnUnusableResourceGivesTheCompiledInList)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nothing: a folder in the file's place
        bool usable;
    };
    // An optional key set to null counts as absent and unknown keys are ignored, but a missing
    // required key, a wrong type or an empty list makes the whole resource unusable.
    const Case cases[] = {
        {"one valid prompt", R"({"prompts":[)" + validPrompt + "]}", true},
        {"group keys null", R"({"prompts":[{"id":"a","title":"T","body":"B","kind":"holistic","fillIn":true,
          "groupTitle":null,"extra":1}]})", true},
        {"empty list", R"({"prompts":[]})", false},
        {"no fillIn", R"({"prompts":[{"id":"a","title":"T","body":"B","kind":"needle"}]})", false},
        {"kind in capitals", R"({"prompts":[{"id":"a","title":"T","body":"B","kind":"Needle","fillIn":false}]})", false},
        {"one bad among good", R"({"prompts":[)" + validPrompt + R"(,{"id":1}]})", false},
        {"group title not text", R"({"prompts":[{"id":"a","title":"T","body":"B","kind":"needle","fillIn":false,
          "groupTitle":5}]})", false},
        {"not JSON", "{\"prompts\": [", false},
        {"a list", "[]", false},
        {"a folder", std::nullopt, false},
    };
    for (const Case& c : cases) {
        TempDir folder;
        const auto path = folder / std::string(PromptLibrary::resourceName);
        if (c.content)
            ostrel::test::writeFile(path, *c.content);
        else
            std::filesystem::create_directory(path);
        const auto library = PromptLibrary::load(folder.path());
        if (c.usable) {
            ASSERT_EQ(library.prompts.size(), 1u) << c.name;
            EXPECT_EQ(library.prompts[0].origin, PromptOrigin::ostrel()) << c.name;
            // Holds for both usable cases: the title is absent in one and null in the other.
            EXPECT_FALSE(library.prompts[0].groupTitle) << c.name;
        } else {
            EXPECT_EQ(library.prompts, PromptLibrary::builtin()) << c.name;
        }
    }
    // No resource at all gives the same fallback as a broken one.
    TempDir empty;
    EXPECT_EQ(PromptLibrary::load(empty.path()).prompts, PromptLibrary::builtin());
}

TEST(Prompt, TheTopicIsFilledInAndTheGroupVariantChosen)
{
    const Prompt& find = builtinPrompt("find");
    // The topic goes in exactly as typed, with its outer spaces. The 39 characters compared below
    // are 27 before the topic, 10 of topic and 2 after it.
    const auto body = find.filledBody(false, " the trip ");
    ASSERT_TRUE(body);
    EXPECT_TRUE(test::lacksText(*body, "{topic}"));
    EXPECT_EQ(body->substr(0, 39), "Find everything related to  the trip  i");
    EXPECT_TRUE(test::hasText(*body, "disagreements about  the trip  specifically."));
    // Spaces around a topic don't matter here, but a topic of nothing but white space isn't ready.
    EXPECT_TRUE(find.isReady(" x "));
    for (const char* blank : {"", "   ", "\n\t"})
        EXPECT_FALSE(find.isReady(blank));
    EXPECT_EQ(Prompt::fillInTopicFirst, "Fill in the topic first.");

    const Prompt& summarize = builtinPrompt("summarize");
    EXPECT_EQ(summarize.shownTitle(true), "Summarize this group");
    EXPECT_EQ(summarize.filledBody(true, ""), summarize.groupBody);
    EXPECT_EQ(summarize.shownTitle(false), "Summarize this relationship");
    // This prompt has no group variant, so asking for one gives the ordinary title and body. It
    // takes no topic either, so an empty one is ready.
    const Prompt& tone = builtinPrompt("tone");
    EXPECT_EQ(tone.shownTitle(true), tone.title);
    EXPECT_EQ(tone.filledBody(true, ""), tone.body);
    EXPECT_TRUE(tone.isReady(""));

    // While fillIn is set, a blank topic gives no body at all. Once it is cleared, the marker is
    // ordinary text and stays, even when a topic is passed.
    Prompt onlyTopic{"t", "T", "{topic}", PromptKind::needle, true, std::nullopt, std::nullopt, PromptOrigin::ostrel()};
    EXPECT_FALSE(onlyTopic.filledBody(false, "  "));
    onlyTopic.fillIn = false;
    EXPECT_EQ(onlyTopic.filledBody(false, "x"), "{topic}");
}

TEST(Prompt, OriginsAndPresentedForms)
{
    // White space is trimmed at both ends only; the spaces between the words stay.
    const Prompt oneOff = Prompt::oneOff("\n  tell me more \n");
    EXPECT_EQ(oneOff.id, "oneOff");
    EXPECT_EQ(oneOff.title, "Your prompt");
    EXPECT_EQ(oneOff.body, "tell me more");
    EXPECT_TRUE(oneOff.isOneOff());
    EXPECT_FALSE(builtinPrompt("tone").isOneOff());

    // The id is given in small letters to show that the presented id is always written in
    // capitals, after "mine:". With an empty name, the title comes from the text.
    const SavedPrompt saved{*Uuid::fromText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "", "Who said what?",
                            PromptKind::needle, Date{0}, Date{0}};
    const auto presented = saved.presented();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->id, "mine:E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(presented->title, "Who said what?");
    EXPECT_EQ(presented->origin, PromptOrigin::mine(saved.id));
    // The origin carries the saved prompt's id, so prompts saved under different ids have
    // different origins.
    EXPECT_NE(presented->origin, PromptOrigin::mine(Uuid::random()));
    EXPECT_FALSE(presented->isOneOff());
    SavedPrompt blank = saved;
    // Text of white space alone leaves nothing to present, so the result is empty.
    blank.text = " \n ";
    EXPECT_FALSE(blank.presented());

    const SavedPrompt copy = SavedPrompt::copyOf(builtinPrompt("find"), Date{5});
    EXPECT_EQ(copy.name, "Find what we said about\u2026");
    EXPECT_TRUE(test::lacksText(copy.text, "{topic}"));
    // The copy turns the marker {topic} into the plain text [topic]: 27 characters before it and 7
    // of its own make the 34 compared.
    EXPECT_EQ(copy.text.substr(0, 34), "Find everything related to [topic]");
    EXPECT_EQ(copy.kind, PromptKind::needle);
    EXPECT_EQ(copy.created, Date{5});
}
