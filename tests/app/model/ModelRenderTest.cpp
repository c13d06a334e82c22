/*
 * Drives the app model through real renders of a small written message history and checks what
 * reaches the page: transcript, payload, token meter, statistics, output gates and fit. Helpers
 * write the history, open its one conversation and choose a prompt, and the tests then change
 * scope, prompt, topic or target. Renders finish later than the call that starts them, so a test
 * starts one and then lets the home settle before reading results; checks placed before that step
 * look at the in-between state on purpose. Generation and render counters, signal counts and
 * shared result pointers show how often work was done, not just what came out.
 */
#include "app/support/AppTestSupport.h"

#include "app/readingcore/ColoredTranscript.h"

#include "tools/sampledb/Fixture.h"

#include <QObject>

#include <gtest/gtest.h>

namespace ostrel::test {

// Queues an output the way the main window's request does while the page renders.
class RenderTestAccess {
public:
    // Takes the output by value, so a caller can queue the same one twice and still compare its
    // own copy with what the model holds. The fields go in as id, keyboard and verb, which is not
    // the order the tests build them in.
    static void queue(AppModel& model, QueuedExport queued)
    {
        model.pageCommands_.addOutput({std::move(queued.id), queued.keyboard, {}, queued.verb});
    }
};

namespace {

// Two calm days in March, then two days in June with a password and a social security
// number in them.
void writeHistory(const std::filesystem::path& path, bool group)
{
    // The tests count on exactly this content: four messages, the flagged two being the later
    // pair. Changing a text or a date shifts message counts, warning counts and the byte sizes
    // worked out below.
    sample::Fixture fixture(path);
    const int64_t sam = fixture.addHandle({"+15551234567"});
    std::vector<int64_t> members{sam};
    // The second member only makes the chat a group and sends nothing: incoming messages in either
    // kind of chat come from the first handle.
    if (group)
        members.push_back(fixture.addHandle({"+15557654321"}));
    sample::Chat chat;
    chat.style = group ? 43 : 45;
    chat.chatIdentifier = group ? "chat123" : "+15551234567";
    if (group)
        chat.displayName = "Climbing";
    const int64_t id = fixture.addChat(chat, members);
    // Every message is stored at noon, the same hour utcDay uses, so a range built from utcDay
    // begins and ends exactly on message times.
    const auto add = [&](std::string text, bool fromMe, int month, int day) {
        sample::Message message;
        message.text = std::move(text);
        message.isFromMe = fromMe;
        message.handleId = fromMe ? 0 : sam;
        message.date = sample::storedSeconds(2024, month, day, 12);
        fixture.addMessage(message, {id});
    };
    add("Hello there", false, 3, 1);
    add("hi, how was the trip", true, 3, 2);
    add("my password is Blue42sky!", false, 6, 1);
    add("my ssn is 123-45-6789", true, 6, 2);
}

// The id is the same for every prompt, so prompts made here differ only in their texts and the
// fillIn flag. Passing groupBody leaves the plain body in place, which lets one prompt be tried in
// both kinds of chat.
Prompt promptOf(std::string body, bool fillIn = false, std::optional<std::string> groupBody = std::nullopt)
{
    Prompt prompt;
    prompt.id = "test";
    prompt.body = std::move(body);
    prompt.groupBody = std::move(groupBody);
    prompt.fillIn = fillIn;
    return prompt;
}

Date utcDay(int month, int day)
{
    // 978307200 is the number of seconds from the start of 1970 to the start of 2001 in UTC, so
    // adding it moves a count based on 2001 to one based on 1970.
    return Date{static_cast<double>(sample::storedSeconds(2024, month, day, 12)) + 978307200.0};
}

// A model over the history with its one conversation open and rendered.
std::unique_ptr<AppModel> openHistory(ModelHome& home, bool group = false)
{
    // The history has to be on disk before the model starts. Each settle lets the step before it
    // finish: the first fills the conversation list that select reads from, the second brings in
    // the rendered page.
    writeHistory(home.chatDB(), group);
    auto model = home.makeModel();
    model->start();
    home.settle();
    // EXPECT rather than ASSERT, because a fatal assertion returns nothing and cannot be used in a
    // function with a result. The early return below keeps front() away from an empty list.
    EXPECT_EQ(model->conversations().size(), 1u);
    if (model->conversations().empty())
        return model;
    model->select(model->conversations().front().id);
    home.settle();
    EXPECT_TRUE(model->detail().is(PageDetail::Kind::loaded)) << model->detail().text();
    return model;
}

// The prompt chosen, its payload rendered and published.
void choose(ModelHome& home, AppModel& model, const std::optional<Prompt>& prompt)
{
    // The prompt is set first so that the render started next carries it. A nullopt goes the same
    // way and leaves the transcript alone as the payload.
    model.setPrompt(prompt);
    model.startPayloadRender();
    home.settle();
}

class ModelRenderTest : public ::testing::Test {
protected:
    void open() { model = openHistory(home); }
    // The member hides the free function of the same name, so the call has to be qualified.
    void choose(const std::optional<Prompt>& prompt) { test::choose(home, *model, prompt); }

    // Declared before the model so that it is destroyed after it, members being destroyed in
    // reverse order.
    ModelHome home;
    std::unique_ptr<AppModel> model;
};

TEST_F(ModelRenderTest, OpeningPublishesTheWholeScopeWithItsMeterAndStatistics)
{
    open();
    EXPECT_FALSE(model->isRenderingTranscript());
    EXPECT_FALSE(model->scopeRenderInFlight());
    EXPECT_EQ(model->payloadText(), model->renderedTranscript()) << "no prompt: the payload is the transcript";
    for (const char* body : {"Hello there", "hi, how was the trip", "Blue42sky!", "123-45-6789"})
        EXPECT_NE(model->payloadText().find(body), std::string::npos) << body << "\n" << model->payloadText();
    ASSERT_TRUE(model->meter());
    // Tokens are a third of the payload's bytes, rounded up: 2760 bytes give 2762 / 3 = 920, and
    // one byte more gives 2763 / 3 = 921.
    EXPECT_EQ(model->meter()->tokens, (static_cast<int64_t>(model->payloadText().size()) + 2) / 3);
    EXPECT_EQ(model->meter()->messageCount, 4);
    EXPECT_EQ(model->lastMessageCount(), 4);
    ASSERT_TRUE(model->stats());
    EXPECT_EQ(model->stats()->messages, 4);
    EXPECT_EQ(model->stats()->rangeStart, model->fullRecords().front().date);
    EXPECT_EQ(model->stats()->rangeEnd, model->fullRecords().back().date);
    // The password and the social security number, one each from the June messages; the March pair
    // adds none.
    EXPECT_EQ(model->detectedSecrets().size(), 2u);
    ASSERT_TRUE(model->renderedResult());
    EXPECT_EQ(model->renderedResult()->highlightMarks().size(), 2u);
    // The coloured payload is the payload itself, with the rendering's flagged spans.
    ASSERT_TRUE(model->coloredTranscript());
    EXPECT_EQ(toUtf8(model->coloredTranscript()->text()), model->payloadText());
    // Compares the shared result itself, not equal contents: the coloured transcript has to hold
    // the same rendering the model publishes.
    EXPECT_EQ(model->coloredTranscript()->render(), model->renderedResult());
    EXPECT_EQ(model->coloredTranscript()->attributed().highlights.size(), 2u);
}

// The payload render reads the transcript as it stands when it starts, even when it was
// set since the last scope render (whose text the payload render otherwise shares).
TEST_F(ModelRenderTest, APayloadRenderReadsTheTranscriptAsItStandsNow)
{
    open();
    const std::string written = model->renderedTranscript();
    ASSERT_FALSE(written.empty());
    struct Case {
        const char* what;
        std::string transcript;
        std::optional<Prompt> prompt;
        std::string payload;
    };
    // The cases run in order on one model, so each starts from what the one before left behind.
    // The text of x's has the length of the real transcript, which would expose a check for change
    // by size alone, and the last case returns to the first text after two others.
    const Case cases[] = {
        {"the render's own", written, std::nullopt, written},
        {"the render's own with a prompt", written, promptOf("Summarize this."), written + "\n\nSummarize this."},
        {"another of the same length", std::string(written.size(), 'x'), std::nullopt,
         std::string(written.size(), 'x')},
        {"a shorter one", "The transcript.", promptOf("Summarize this."), "The transcript.\n\nSummarize this."},
        {"the render's own again", written, std::nullopt, written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the transcript without a scope render, so only the payload render can bring the
        // new text to the page.
        model->setRenderedTranscript(c.transcript);
        choose(c.prompt);
        EXPECT_EQ(model->payloadText(), c.payload);
    }
}

TEST_F(ModelRenderTest, TwoQuickPresetChangesPublishOnlyTheSecond)
{
    open();
    // Taken before the changes, since the counter goes up for each render started, also for one
    // that is later dropped: two recomputes add 2 although a single payload is published.
    const int generation = model->renderGeneration();
    SignalCount published(model.get(), &AppModel::payloadTextChanged);
    SignalCount metered(model.get(), &AppModel::meterChanged);
    // A preset does not render by itself; recompute starts that. There is no settle between the
    // two pairs, so the second render begins while the first is still outstanding.
    model->setPreset(DatePreset::year);
    model->recompute();
    model->setPreset(DatePreset::thirtyDays);
    model->recompute();
    EXPECT_TRUE(model->isRenderingTranscript());
    home.settle();
    EXPECT_EQ(model->renderGeneration(), generation + 2);
    EXPECT_EQ(published.count(), 1) << "the first render never reached the page";
    EXPECT_EQ(metered.count(), 1);
    // The thirty-day range holds the June pair but not the March one, so the text and the count of
    // 2 both show which render won.
    EXPECT_EQ(model->payloadText().find("Hello there"), std::string::npos) << model->payloadText();
    EXPECT_NE(model->payloadText().find("123-45-6789"), std::string::npos) << model->payloadText();
    ASSERT_TRUE(model->stats());
    EXPECT_EQ(model->stats()->messages, 2);
    EXPECT_EQ(model->meter()->messageCount, 2);
}

TEST_F(ModelRenderTest, AScopeWithoutRecordsHasNoStatisticsAndAnEmptyPage)
{
    open();
    // Lies wholly before the first message of 1 March. Unlike a preset, a custom range needs no
    // recompute call here; settling is enough.
    model->setCustomRange(utcDay(1, 10), utcDay(1, 20));
    home.settle();
    EXPECT_FALSE(model->stats());
    EXPECT_EQ(model->lastMessageCount(), 0);
    EXPECT_EQ(model->payloadText(), model->renderedTranscript()) << "the transcript as written for no records";
    // Compares two truths: the page is of the empty kind exactly when the payload has no text. The
    // test holds whether or not the transcript for no records has any wording of its own.
    EXPECT_EQ(model->detail().is(PageDetail::Kind::empty), model->payloadText().empty()) << model->payloadText();
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(model->meter()->messageCount, 0);
    EXPECT_EQ(model->copyBlockReason(), "Pick a conversation with messages to copy.");
    EXPECT_FALSE(model->isRenderingTranscript());

    choose(promptOf("Summarize this."));
    EXPECT_EQ(model->payloadText(), model->renderedTranscript()) << "an empty transcript takes no prompt";
}

TEST_F(ModelRenderTest, ThePromptBodyJoinsThePayloadOnlyWhenItSaysSomething)
{
    struct Case {
        const char* name;
        bool group;
        Prompt prompt;
        std::string topic;
        std::optional<std::string> added;  // what follows the transcript and two line feeds
    };
    // A prompt counts as saying something after the topic is filled in: " {topic} " with an empty
    // topic shrinks to white space and adds nothing, not even the two line feeds. The group
    // variant needs both a group chat and a groupBody; otherwise the plain body is used.
    const std::vector<Case> cases{
        {"plain", false, promptOf("Summarize this."), "", "Summarize this."},
        {"white space only", false, promptOf("  \n\t \n"), "", std::nullopt},
        {"topic emptied", false, promptOf(" {topic} ", true), "", std::nullopt},
        {"topic twice", false, promptOf("Find {topic}; only {topic}.", true), "rent", "Find rent; only rent."},
        {"group variant", true, promptOf("Who is it about?", false, "Who said what?"), "", "Who said what?"},
        {"no group variant", true, promptOf("Who is it about?"), "", "Who is it about?"},
        {"one-to-one ignores the variant", false, promptOf("Who is it about?", false, "Who said what?"), "",
         "Who is it about?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case, because the cases differ in the kind of chat that gets
        // written and the topic of one must not reach the next.
        ModelHome caseHome;
        const auto opened = openHistory(caseHome, c.group);
        opened->setFillInTopic(c.topic);
        test::choose(caseHome, *opened, c.prompt);
        const std::string transcript = opened->renderedTranscript();
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(opened->payloadText(), c.added ? transcript + "\n\n" + *c.added : transcript)
            << opened->payloadText();
        EXPECT_EQ(opened->meter()->tokens, (static_cast<int64_t>(opened->payloadText().size()) + 2) / 3);
    }
}

TEST_F(ModelRenderTest, ThreeQuickKeystrokesRenderThePayloadOnceWithAllOfThem)
{
    open();
    choose(promptOf("Everything about {topic}.", true));
    const int renders = model->payloadRenderCount();
    const int transcripts = model->renderGeneration();
    // At the end of the loop 300 ms have passed since "r" but only 100 ms since "ren". A wait
    // counted from the first key would have ended by 250 ms, so the unchanged render count shows
    // that each key starts the wait again.
    for (const char* topic : {"r", "re", "ren"}) {
        model->setFillInTopic(topic);
        home.advance(std::chrono::milliseconds(100), std::chrono::milliseconds(100));
    }
    EXPECT_EQ(model->payloadRenderCount(), renders);
    EXPECT_TRUE(model->fillInRefreshPending());
    EXPECT_EQ(model->outputGate(OutputGate::Verb::copy()).decide(OutputGate::Verb::copy(), false),
              OutputGate::Decision::notReady())
        << "the topic is still being typed";
    // Brings the time since the last key to 250 ms, at which point the waiting render has run,
    // once, with the whole topic.
    home.advance(std::chrono::milliseconds(150), std::chrono::milliseconds(150));
    EXPECT_EQ(model->payloadRenderCount(), renders + 1);
    EXPECT_EQ(model->renderGeneration(), transcripts) << "typing never renders the transcript again";
    EXPECT_TRUE(model->payloadText().ends_with("\n\nEverything about ren.")) << model->payloadText();
}

TEST_F(ModelRenderTest, AQueuedOutputRunsAfterThePublicationAndWaitsForAPendingTopic)
{
    open();
    const QueuedExport queued{PendingExport::copy(), model->selectedID(), false};
    // The output is queued after the render starts and before it settles, so it has a publication
    // to wait for.
    model->startPayloadRender();
    RenderTestAccess::queue(*model, queued);
    EXPECT_TRUE(model->isRenderingTranscript());
    home.settle();
    EXPECT_FALSE(model->queuedExport()) << "the publication ran the queued output";

    choose(promptOf("About {topic}.", true));
    // Leaves a refresh waiting on its delay. The explicit render below publishes first, and the
    // queued output has to sit through that publication, because settling does not use up the
    // delay.
    model->setFillInTopic("rent");
    model->startPayloadRender();
    RenderTestAccess::queue(*model, queued);
    home.settle();
    EXPECT_EQ(model->queuedExport(), queued) << "the topic's own render will publish again";
    home.advance(std::chrono::milliseconds(250), std::chrono::milliseconds(250));
    EXPECT_FALSE(model->queuedExport());
    EXPECT_TRUE(model->payloadText().ends_with("About rent.")) << model->payloadText();
}

TEST_F(ModelRenderTest, ATargetOrPlanChangeAfterPublicationMovesOnlyTheMeter)
{
    open();
    const std::string payload = model->payloadText();
    // A copy, since the model's meter is replaced by the target change and the old figures are
    // needed afterwards.
    const TokenMeter before = *model->meter();
    SignalCount published(model.get(), &AppModel::payloadTextChanged);
    const ContextTarget* other = nullptr;
    // The window has to differ as well as the id, or a meter that failed to move would look right.
    // With several matches the last one is kept.
    for (const ContextTarget& target : model->catalog().targets)
        if (target.id != model->target().id && target.conservativeTier().window != before.window)
            other = &target;
    ASSERT_NE(other, nullptr);
    model->setTarget(*other);
    home.settle();
    EXPECT_EQ(model->payloadText(), payload);
    EXPECT_EQ(published.count(), 0);
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(model->meter()->tokens, before.tokens);
    EXPECT_EQ(model->meter()->window, other->conservativeTier().window);
    EXPECT_EQ(model->meter()->targetLabel, other->label(other->conservativeTier()));
    EXPECT_EQ(model->meter()->apiWindow, other->apiContext);
}

TEST_F(ModelRenderTest, AtAWindowOfAThousandNineHundredTwentyTokensCopyAndOneMoreDoesNot)
{
    const std::optional<TargetCatalog> catalog = TargetCatalog::decode(
        R"({"targets":[{"id":"small","name":"Small","apiContext":500000,"pasteTiers":[{"plan":"Only","window":1000}]}]})");
    ASSERT_TRUE(catalog);
    // Set before open(), which builds the model; the assertion on the plan's window confirms that
    // this catalog is the one in use.
    home.catalog = &*catalog;
    open();
    ASSERT_EQ(model->plan().window, 1000);
    // The calm days only: nothing flagged to warn about.
    model->setCustomRange(utcDay(3, 1), utcDay(3, 2));
    home.settle();
    const auto transcriptBytes = static_cast<int64_t>(model->renderedTranscript().size());
    // Leaves room for a prompt of at least three characters in the 2760-byte case, so the
    // subtraction below cannot go negative before its cast to an unsigned size.
    ASSERT_LT(transcriptBytes + 2, 2758);
    const OutputGate::Verb copy = OutputGate::Verb::copy();
    // 2758 to 2760 bytes are 920 tokens; 2761 are 921.
    for (const auto& [bytes, tokens, decision] : std::vector<std::tuple<int64_t, int64_t, OutputGate::Decision>>{
             {2760, 920, OutputGate::Decision::proceed()},
             {2761, 921, OutputGate::Decision::blocked(OutputGate::Block::because(
                             "Too big to paste into Small. Download it instead."))}}) {
        // The 2 taken off is for the two line feeds between transcript and prompt. With a
        // transcript of 100 bytes, 2658 x's make a payload of exactly 2760.
        choose(promptOf(std::string(static_cast<size_t>(bytes - transcriptBytes - 2), 'x')));
        ASSERT_EQ(static_cast<int64_t>(model->payloadText().size()), bytes);
        EXPECT_EQ(model->meter()->tokens, tokens);
        EXPECT_EQ(model->outputGate(copy).decide(copy, false), decision) << tokens;
        // Download goes through at both sizes: the paste limit holds back copying only, which is
        // why the blocking text points to downloading.
        EXPECT_EQ(model->outputGate(OutputGate::Verb::download()).decide(OutputGate::Verb::download(), false),
                  OutputGate::Decision::proceed());
    }
}

TEST_F(ModelRenderTest, WarningsCountThePromptOnlyForOutputsThatCarryIt)
{
    open();
    choose(promptOf("Also my card is 4111 1111 1111 1111."));
    using Verb = OutputGate::Verb;
    // The transcript has two flagged items and the prompt adds a card number. Copy, download and
    // quick copy carry the prompt and warn of 3; file exports and dragging out leave it behind and
    // warn of 2.
    for (const auto& [verb, count] : std::vector<std::pair<Verb, int>>{{Verb::copy(), 3},
                                                                       {Verb::download(), 3},
                                                                       {Verb::quickCopy(), 3},
                                                                       {Verb::exportFile(ExportFormat::txt), 2},
                                                                       {Verb::exportFile(ExportFormat::pdf), 2},
                                                                       {Verb::dragOut(), 2}})
        EXPECT_EQ(model->outputGate(verb).decide(verb, false), OutputGate::Decision::warn(count))
            << static_cast<int>(verb.kind);
}

TEST_F(ModelRenderTest, AnotherConversationsLateRenderIsDropped)
{
    open();
    const int generation = model->payloadGeneration();
    model->startPayloadRender();
    // Read before the selection changes, since the failure message has to name the conversation
    // whose render was left behind.
    const std::string id = *model->selectedID();
    model->select(std::string("chat:elsewhere"));
    home.settle();
    // One step covers both the start of the render and the change of conversation. The empty
    // payload and missing meter below show that the old render's result was not put on the new
    // page.
    EXPECT_EQ(model->payloadGeneration(), generation + 1);
    EXPECT_TRUE(model->payloadText().empty()) << "the render of " << id << " did not publish";
    EXPECT_FALSE(model->meter());
}

// What a page shows of its render, to compare one model's page with another's.
struct ShownRender {
    // The defaulted comparison goes through all five fields, so a field added here joins the check
    // by itself as long as its type can be compared.
    std::string payload;
    std::string colored;
    std::vector<DetectedSecret> detected;
    std::optional<ConversationStats> stats;
    int64_t messageCount = 0;
    bool operator==(const ShownRender&) const = default;
};

ShownRender shown(const AppModel& model)
{
    // A missing coloured transcript becomes an empty string, so it compares equal to one that is
    // present but has no text.
    return {model.payloadText(), model.coloredTranscript() ? toUtf8(model.coloredTranscript()->text()) : "",
            model.detectedSecrets(), model.stats(), model.lastMessageCount()};
}

// Going back to the whole history after a range reuses the whole history's render when
// nothing it was written with has changed since, and renders again when something has;
// either way the page equals what a model opened afresh with the same choices shows.
TEST_F(ModelRenderTest, GoingBackToARangeReusesItsRenderOnlyWhileNothingItReadChanged)
{
    struct Case {
        const char* change;
        std::function<void(AppModel&)> make;
        bool reused;
    };
    // A prompt is joined on after the transcript is rendered, so choosing one keeps the old render
    // usable. Redaction, speaker names and detectors alter the rendering itself, so the old one no
    // longer fits.
    const std::vector<Case> cases{
        {"nothing", [](AppModel&) {}, true},
        {"a prompt chosen", [](AppModel& opened) { opened.setPrompt(promptOf("Summarize this.")); }, true},
        {"every flagged item redacted", [](AppModel& opened) { opened.redactAllDetected(); }, false},
        {"speakers anonymized", [](AppModel& opened) { opened.setAnonymizeSpeakers(true); }, false},
        {"passwords no longer flagged", [](AppModel& opened) { opened.setDetector(SecretCategory::password, false); },
         false},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.change);
        ModelHome caseHome;
        const auto first = openHistory(caseHome);
        // Holding this pointer keeps the first rendering alive, so its address cannot be given to
        // a new one and the later pointer comparison truly tells reuse from a new render.
        const std::shared_ptr<const Transcript::RenderResult> whole = first->renderedResult();
        ASSERT_TRUE(whole);
        first->setCustomRange(utcDay(6, 1), utcDay(6, 2));
        caseHome.settle();
        ASSERT_EQ(first->lastMessageCount(), 2);
        // Made while the June range is showing, so the whole history's rendering is not on the
        // page when the choice changes and has to be judged when the range comes back.
        change.make(*first);
        caseHome.settle();
        first->setPreset(DatePreset::all);
        first->recompute();
        caseHome.settle();
        EXPECT_EQ(first->renderedResult() == whole, change.reused);

        // A second model over the same home and stores, never shown a range.
        const auto fresh = caseHome.makeModel();
        fresh->start();
        caseHome.settle();
        fresh->select(first->selectedID());
        caseHome.settle();
        // The prompt is handed over from the first model, and with no recompute following here,
        // the payload render has to be started by hand.
        fresh->setPrompt(first->selectedPrompt());
        fresh->startPayloadRender();
        caseHome.settle();
        ASSERT_TRUE(fresh->detail().is(PageDetail::Kind::loaded)) << fresh->detail().text();
        const ShownRender expected = shown(*fresh);
        const ShownRender got = shown(*first);
        // Payload and coloured text are compared on their own first so that a failure prints the
        // texts; the comparison of the whole struct then covers secrets, statistics and count.
        EXPECT_EQ(got.payload, expected.payload);
        EXPECT_EQ(got.colored, expected.colored);
        EXPECT_TRUE(got == expected);
    }
}

}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// The fit on the page answers the AI, plan and range as they are only once the meter has been
// measured for them: never at the change signals that come before it, nor while a render runs.
TEST_F(ModelRenderTest, TheFitIsCurrentOnlyOnceTheMeterAnswersTheChoicesAsTheyAre)
{
    open();
    ASSERT_TRUE(model->fitIsCurrent()) << "the opened conversation's fit";
    const ContextTarget* other = nullptr;
    for (const ContextTarget& target : model->catalog().targets)
        if (target.id != model->target().id)
            other = &target;
    ASSERT_NE(other, nullptr);

    // Each change signal, as a view hears it, with what the model says of its fit then.
    std::vector<std::pair<std::string, bool>> heard;
    // The signal is a generic parameter because the signals may differ in type. The name is
    // captured by copy, as the parameter is gone once listen returns, while the list is captured
    // by reference so that every handler adds to the same one in order.
    const auto listen = [&](auto signal, std::string name) {
        QObject::connect(model.get(), signal, model.get(),
                         [&, name] { heard.emplace_back(name, model->fitIsCurrent()); });
    };
    listen(&AppModel::targetChanged, "target");
    listen(&AppModel::planChanged, "plan");
    listen(&AppModel::presetChanged, "preset");
    listen(&AppModel::meterChanged, "meter");
    listen(&AppModel::isRenderingTranscriptChanged, "rendering");

    model->setTarget(*other);
    // There is no settle before this comparison, so all three signals have to come from within
    // setTarget itself, the plan changing along with the target and the meter last.
    const std::vector<std::pair<std::string, bool>> target{{"target", false}, {"plan", false}, {"meter", true}};
    EXPECT_EQ(heard, target) << "the new AI's name comes before its verdict";

    heard.clear();
    model->setPlan(PlanTier{"Tiny", 50});
    const std::vector<std::pair<std::string, bool>> plan{{"plan", false}, {"meter", true}};
    EXPECT_EQ(heard, plan);

    heard.clear();
    model->setPreset(DatePreset::thirtyDays);
    EXPECT_FALSE(model->fitIsCurrent()) << "the range has changed and its render has not begun";
    model->recompute();
    EXPECT_FALSE(model->fitIsCurrent());
    home.settle();
    EXPECT_TRUE(model->fitIsCurrent());
    ASSERT_FALSE(heard.empty());
    // A meter signal during a render is still heard as not current, unlike after a target or plan
    // change, because the render has not ended yet. Only the last signal, when rendering stops,
    // may report a current fit.
    EXPECT_EQ(heard.back(), std::make_pair(std::string("rendering"), true)) << "the render's end settles it";
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // list, which the ASSERT above does rule out.
    for (size_t i = 0; i + 1 < heard.size(); ++i)
        EXPECT_FALSE(heard[i].second) << heard[i].first << " at step " << i;

    // A plan with the same name and a new limit is a new choice too.
    model->setPlan(PlanTier{"Tiny", 60});
    EXPECT_TRUE(model->fitIsCurrent()) << "measured again at once";
}

}  // namespace
}  // namespace ostrel::test
