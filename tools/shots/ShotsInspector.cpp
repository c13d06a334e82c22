// The page inspector over a model loaded from a small generated home: no prompt, a fill-in
// prompt with its topic, a one-off prompt, the prompt's secret warning, a group with its
// group-events switch, and the whole column disabled; the review list empty, with only
// redactions and with thirteen rows; the range facts with the skipped-messages note; a change
// of prompt and the range facts' counts part of the way through their motion.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"
#include "tools/shots/StillClock.h"

#include "app/model/AppModel.h"
#include "app/page/PageInspector.h"
#include "app/page/RangeFacts.h"
#include "app/page/ReviewList.h"
#include "app/platform/Pools.h"
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "tools/sampledb/Generator.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

// One model serves nearly all the pictures below, so what one of them sets is still there for the
// next. open() clears the prompt and the topic but not the rendered result, the stats or the
// skipped messages; a picture that depends on those has to set them itself.
struct InspectorModel : GeneratedHome<StillScheduler> {
    InspectorModel() : GeneratedHome(11, 6, 2, 1500)
    {
        // Pending pool work is finished here, before open() reads the list of conversations.
        pools.settle();
    }

    // The largest conversation of that kind, open, with no prompt and the default switches.
    void open(bool group)
    {
        // Stays null when there is no conversation of the wanted kind, and the selection is then
        // left as it was. The comparison is strict, so the first of equals wins: with 40, 90 and
        // 90 messages the first 90 is taken.
        const Conversation* chosen = nullptr;
        for (const Conversation& conversation : model->conversations())
            if (conversation.isGroup == group && (chosen == nullptr || conversation.messageCount > chosen->messageCount))
                chosen = &conversation;
        // A conversation that is already open is not selected again, but the prompt and topic are
        // still cleared below, since an earlier picture may have set them.
        if (chosen != nullptr && model->selectedID() != chosen->id) {
            model->select(chosen->id);
            pools.settle();
        }
        model->setPrompt(std::nullopt);
        model->setFillInTopic("");
        pools.settle();
    }

    // Built on the first call, so the home is generated only when a picture needs it, and kept
    // until the program ends.
    static InspectorModel& shared()
    {
        static InspectorModel instance;
        return instance;
    }
};

// The column as the window places it: the window's background, the inspector's width.
class Column final : public QWidget {
public:
    // Takes over `content`, which becomes a child of the column. Without a margin the content
    // stretches to fill the whole column; with one it keeps its natural height at the top, and the
    // stretch added after it takes up the rest.
    Column(QWidget* content, QSize size, int margin = 0)
    {
        resize(size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin, margin, margin, margin);
        content->setParent(this);
        layout->addWidget(content, margin == 0 ? 1 : 0);
        if (margin != 0)
            layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

const QSize columnSize{PageInspector::idealWidth, 1000};

// The order matters: open() clears the prompt, so `setUp` must come after it, and the inspector is
// made last so that it starts in the finished state instead of moving towards it.
std::unique_ptr<QWidget> inspector(bool group, const std::function<void(AppModel&)>& setUp)
{
    InspectorModel& shot = InspectorModel::shared();
    shot.open(group);
    if (setUp)
        setUp(*shot.model);
    return std::make_unique<Column>(new PageInspector(*shot.model), columnSize);
}

// An empty `setUp` is allowed and means no prompt; inspector() tests for it, because calling an
// empty std::function throws.
Screen inspectorScreen(std::string name, std::string summary, bool group, std::function<void(AppModel&)> setUp = {})
{
    return {std::move(name), std::move(summary),
            [group, setUp = std::move(setUp)](const ShotContext&) { return inspector(group, setUp); }};
}

// Returns the first built-in prompt with a fill-in. If there were none, the result would be empty
// and the pictures using it would show no prompt at all.
std::optional<Prompt> fillInPrompt()
{
    for (const Prompt& prompt : PromptLibrary::builtin())
        if (prompt.fillIn)
            return prompt;
    return std::nullopt;
}

// The same search for a prompt with a separate body for groups, with the same empty result if none
// has one.
std::optional<Prompt> groupVariantPrompt()
{
    for (const Prompt& prompt : PromptLibrary::builtin())
        if (prompt.groupBody)
            return prompt;
    return std::nullopt;
}

const Registration noPrompt{inspectorScreen("inspector-no-prompt", "the inspector of a one-to-one chat, no prompt", false)};
const Registration fillIn{inspectorScreen("inspector-fill-in", "a fill-in prompt with its topic typed", false,
                                          [](AppModel& model) {
                                              model.setPrompt(fillInPrompt());
                                              model.setFillInTopic("the wedding");
                                          })};
const Registration oneOff{inspectorScreen("inspector-one-off", "a one-off prompt: Save to My Prompts", false,
                                          [](AppModel& model) {
                                              model.setPrompt(Prompt::oneOff("List every plan we made for the summer."));
                                          })};
const Registration secret{inspectorScreen("inspector-secret-warning", "a prompt that looks like it holds a password", false,
                                          [](AppModel& model) {
                                              // The wording of the prompt is what brings up the
                                              // warning; no other state is set for it.
                                              model.setPrompt(Prompt::oneOff("Log in with password: hunter22 and check."));
                                          })};
const Registration group{inspectorScreen("inspector-group", "a group: its prompt variant and the Group events switch",
                                         true, [](AppModel& model) { model.setPrompt(groupVariantPrompt()); })};
// Uses the plain shared ShotModel, because InspectorModel::open() leaves a conversation selected
// and this picture needs none.
const Registration disabled{Screen{"inspector-disabled", "no conversation loaded: everything disabled",
                                   [](const ShotContext&) -> std::unique_ptr<QWidget> {
                                       return std::make_unique<Column>(new PageInspector(*ShotModel::shared().model),
                                                                       columnSize);
                                   }}};

// A render of `flagged` items of varied kinds and `redacted` redactions, interleaved.
void renderMarks(AppModel& model, int flagged, int redacted)
{
    // Runs in parallel with `categories` below: entry n here has category n there. The loop picks
    // both with i % 5, so a sixth item needs a sixth category and a new divisor.
    static const std::u16string items[] = {u"password: Blue42skyline", u"4111 1111 1111 1111", u"sk-live-abcdefgh12345678",
                                           u"4821", u"123-45-6789"};
    static const SecretCategory categories[] = {SecretCategory::password, SecretCategory::creditCard,
                                                SecretCategory::apiKey, SecretCategory::standingCode, SecretCategory::ssn};
    Transcript::RenderResultBuilder builder;
    std::u16string& text = builder.text();
    int flaggedLeft = flagged;
    int redactedLeft = redacted;
    // Each round writes one row and lowers one of the two counts, so the loop ends after flagged +
    // redacted rows. With 9 and 4, rows 2, 5, 8 and 11 are redactions and the other nine are
    // flagged items.
    for (int i = 0; flaggedLeft + redactedLeft > 0; ++i) {
        text += u"Me: here it is ";
        // Every third row a redaction while there are some.
        const bool redaction = redactedLeft > 0 && (i % 3 == 2 || flaggedLeft == 0);
        if (redaction) {
            // The mark is added before its text, so the current length is the offset where the
            // text will start. The 10 is the length of "[redacted]" and has to change with it. The
            // row number keeps each redaction's name distinct.
            builder.addRedactedMark({{static_cast<int64_t>(text.size()), 10}, Redaction{"g" + std::to_string(i), std::nullopt}});
            text += u"[redacted]";
            --redactedLeft;
        } else {
            // Chosen by row and not by the count of flagged items, so rows taken by redactions
            // skip a kind: rows 0, 1, 3 and 4 use kinds 0, 1, 3 and 4, and the API key first
            // appears in row 7 of a mixed list.
            const size_t kind = static_cast<size_t>(i) % 5;
            builder.addHighlightMark({{static_cast<int64_t>(text.size()), static_cast<int64_t>(items[kind].size())},
                                      categories[kind]});
            text += items[kind];
            --flaggedLeft;
        }
        text += u"\n";
    }
    // `text` refers into the builder, so all the writing has to be done before finish() is called.
    model.setRenderedResult(std::make_shared<Transcript::RenderResult>(builder.finish()));
}

Screen reviewScreen(std::string name, std::string summary, int flagged, int redacted)
{
    return {std::move(name), std::move(summary), [flagged, redacted](const ShotContext&) -> std::unique_ptr<QWidget> {
                InspectorModel& shot = InspectorModel::shared();
                shot.open(false);
                // With no rows the result is cleared outright, since the shared model may still
                // hold the marks of an earlier picture.
                if (flagged + redacted == 0)
                    shot.model->setRenderedResult(nullptr);
                else
                    renderMarks(*shot.model, flagged, redacted);
                return std::make_unique<Column>(new ReviewList(*shot.model), QSize(columnSize.width(), 560), 16);
            }};
}

const Registration reviewEmpty{reviewScreen("review-empty", "nothing rendered: Nothing flagged", 0, 0)};
const Registration reviewRedactions{reviewScreen("review-redactions-only", "only redactions: Unredact on every row", 0, 4)};
// Nine flagged and four redacted make thirteen rows; eight are shown, which leaves the "5 more" of
// the summary.
const Registration reviewMany{reviewScreen("review-13-rows", "thirteen rows: eight shown, 5 more, Redact All", 9, 4)};

const Registration factsSkipped{Screen{
    "facts-skipped", "the range facts with the skipped-messages note", [](const ShotContext&) -> std::unique_ptr<QWidget> {
        InspectorModel& shot = InspectorModel::shared();
        shot.open(false);
        // Set after open() has settled the pools, so these figures replace whatever opening the
        // conversation worked out. The attachment count is zero on purpose, next to two counts
        // that are not.
        ConversationStats stats{.messages = 12480, .reactions = 312, .attachments = 0, .speakers = "Me + Ana",
                                .rangeStart = Date{1'741'176'000.0}, .rangeEnd = Date{1'772'712'000.0}};
        shot.model->setStats(stats);
        using Reason = SkippedMessage::Reason;
        // Four messages for three reasons, with the empty body given twice, so the note has a
        // repeated reason to deal with.
        shot.model->setSkippedInRange({{std::nullopt, Reason::emptyBody},
                                       {std::nullopt, Reason::emptyBody},
                                       {std::nullopt, Reason::unknownType},
                                       {std::nullopt, Reason::echo}});
        return std::make_unique<Column>(new RangeFacts(*shot.model), QSize(columnSize.width(), 300), 16);
    }}};

// A picture `milliseconds` into the motion `change` starts once the view is on screen.
std::unique_ptr<QWidget> midway(std::unique_ptr<QWidget> picture, const std::function<void()>& change, int milliseconds)
{
    // Shown first, so that the change starts from a view already on screen.
    picture->show();
    // Parented to the picture, so the clock lives as long as the picture does and needs no owner
    // here.
    auto* clock = new StillClock(picture.get());
    const bool wasInstant = Motion::instant();
    // Motion is allowed only for the change and the advance. The earlier setting comes back
    // afterwards, because it is static and the next picture would otherwise inherit this one.
    Motion::setInstant(false);
    change();
    clock->advance(milliseconds);
    Motion::setInstant(wasInstant);
    return picture;
}

const Registration promptChange{Screen{
    "inspector-prompt-change", "a fill-in prompt picked, 120 ms in: the topic fading in, the preview crossing",
    [](const ShotContext&) -> std::unique_ptr<QWidget> {
        InspectorModel& shot = InspectorModel::shared();
        // Also clears the prompt, which makes the change below go from no prompt to the fill-in
        // one, whatever the shared model held before.
        shot.open(false);
        auto picture = std::make_unique<Column>(new PageInspector(*shot.model), columnSize);
        return midway(std::move(picture), [&shot] { shot.model->setPrompt(fillInPrompt()); }, 120);
    }}};

const Registration factsRolling{Screen{
    "facts-rolling", "the range facts rolling to new counts, 60 ms in",
    [](const ShotContext&) -> std::unique_ptr<QWidget> {
        InspectorModel& shot = InspectorModel::shared();
        shot.open(false);
        ConversationStats stats{.messages = 12480, .reactions = 312, .attachments = 9, .speakers = "Me + Ana",
                                .rangeStart = Date{1'741'176'000.0}, .rangeEnd = Date{1'772'712'000.0}};
        shot.model->setStats(stats);
        // open() leaves skipped messages alone, so those set by the "facts-skipped" picture would
        // still show here if they were not cleared.
        shot.model->setSkippedInRange({});
        auto picture = std::make_unique<Column>(new RangeFacts(*shot.model), QSize(columnSize.width(), 300), 16);
        // Only the local copy changes here; the view was built on the old counts, and the model
        // gets the new ones inside midway. The attachments go from 9 to 10, so that count also
        // gains a digit as it rolls.
        stats.messages = 13591;
        stats.reactions = 347;
        stats.attachments = 10;
        return midway(std::move(picture), [&shot, stats] { shot.model->setStats(stats); }, 60);
    }}};

}  // namespace

}  // namespace ostrel::shots
