/*
 * Checks the rules behind the page inspector as plain functions of their arguments, with no model
 * or widget involved. They decide which prompt text is previewed, when a prompt is flagged as
 * holding a secret, which link is offered, and how the include switches stand. Each rule that
 * takes a prompt is also tried without one.
 */
#include "app/page/PageInspectorRules.h"

#include <gtest/gtest.h>

using namespace ostrel;
namespace Rules = PageInspectorRules;

namespace {

// Id and title are fixed, as no expectation here depends on them; only the body, the fill-in flag
// and the group text vary.
Prompt prompt(std::string body, bool fillIn = false, std::optional<std::string> groupBody = std::nullopt)
{
    Prompt made{.id = "p", .title = "Summary", .body = std::move(body), .fillIn = fillIn};
    made.groupBody = std::move(groupBody);
    return made;
}

}  // namespace

TEST(PageInspectorPreview, NoteBodyGroupVariantAndTopic)
{
    struct Case {
        const char* name;
        std::optional<Prompt> prompt;
        bool isGroup;
        std::string topic;
        std::string preview;
    };
    // The group text is used only when the chat is a group and the prompt has one; "plain" is
    // shown in a group and falls back to its body. The topic goes in exactly as typed, so " the
    // trip " leaves double spaces, and a prompt that isn't a fill-in keeps {topic} even when a
    // topic is given.
    const Case cases[] = {
        {"none", std::nullopt, false, "x",
         "The prompt goes after the transcript, so the AI reads everything first."},
        {"plain", prompt("Sum it up."), true, "x", "Sum it up."},
        {"group variant in a group", prompt("Sum up us.", false, "Sum up the group."), true, "", "Sum up the group."},
        {"group variant one-to-one", prompt("Sum up us.", false, "Sum up the group."), false, "", "Sum up us."},
        {"topic everywhere, untrimmed", prompt("About {topic}: list {topic}.", true), false, " the trip ",
         "About  the trip : list  the trip ."},
        {"empty topic leaves nothing", prompt("About {topic}.", true), false, "", "About ."},
        {"not a fill-in keeps the token", prompt("About {topic}."), false, "trip", "About {topic}."},
    };
    for (const Case& c : cases) {
        const std::string preview = Rules::preview(c.prompt, c.isGroup, c.topic);
        SCOPED_TRACE(std::string(c.name) + ": " + preview);
        EXPECT_EQ(preview, c.preview);
        // Without a prompt the expected value is false, and the short circuit keeps the empty
        // optional from being read.
        EXPECT_EQ(Rules::showsTopicField(c.prompt), c.prompt && c.prompt->fillIn);
    }
}

TEST(PageInspectorPromptCheck, WarnsOnAnyItemOfAnEnabledCategory)
{
    const SecretCategorySet all = SecretCategorySet::all();
    EXPECT_FALSE(Rules::promptLooksSecret(std::nullopt, all));
    EXPECT_FALSE(Rules::promptLooksSecret("Summarize the trip.", all));
    EXPECT_TRUE(Rules::promptLooksSecret("Use password: hunter22 to log in.", all));
    // The same text was flagged with all categories on, so this result comes from the enabled set
    // and not from the wording.
    EXPECT_FALSE(Rules::promptLooksSecret("Use password: hunter22 to log in.", SecretCategorySet{SecretCategory::ssn}));
}

TEST(PageInspectorLinks, SaveForAOneOffElseManage)
{
    Prompt oneOff = Prompt::oneOff("Say hi.");
    EXPECT_EQ(Rules::promptLink(oneOff), Rules::PromptLink::saveToMyPrompts);
    EXPECT_EQ(Rules::promptLink(prompt("Sum it up.")), Rules::PromptLink::managePrompts);
    // Having no prompt leads to the same link as having a saved one.
    EXPECT_EQ(Rules::promptLink(std::nullopt), Rules::PromptLink::managePrompts);
    EXPECT_EQ(Rules::title(Rules::PromptLink::saveToMyPrompts), "Save to My Prompts");
    EXPECT_EQ(Rules::title(Rules::PromptLink::managePrompts), "Manage prompts");
}

TEST(PageInspectorInclude, SwitchesShowTheInverseOfTheDropFlags)
{
    struct Case {
        Transcript::TrimOptions trim;
        bool showSystemEvents;
        bool isGroup;
        Rules::IncludeSwitches switches;
    };
    // The first two switches are the trim flags inverted: {true, false} gives false, true. The
    // third is showSystemEvents as it stands, and is empty outside a group whatever that setting
    // says.
    const Case cases[] = {
        {{false, false}, true, false, {true, true, std::nullopt}},
        {{true, false}, true, true, {false, true, true}},
        {{false, true}, false, true, {true, false, false}},
        {{true, true}, false, false, {false, false, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::includeSwitches(c.trim, c.showSystemEvents, c.isGroup), c.switches);
}
