// The transcript on screen: the reading page and the raw text of a generated conversation
// with its flagged, redacted and media chips, a selection, and each floating control.

#include "tools/shots/Screen.h"
#include "tools/shots/StillClock.h"

#include "app/reading/PageScrollBar.h"
#include "app/reading/TranscriptDetail.h"
#include "app/reading/TranscriptFeed.h"
#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptView.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/shell/ShellPalette.h"
#include "app/style/ColorScheme.h"
#include "app/style/DynamicColor.h"
#include "app/style/Motion.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/sampledb/Generator.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace ostrel::shots {

namespace {

// A generated history's first one-to-one conversation with flags on, one message redacted.
struct Sample {
    std::shared_ptr<const ColoredTranscript> colored;
    std::shared_ptr<const ReadingDocument> document;
    U16String subtitle;
    int64_t flagged = 0;

    static const Sample& shared()
    {
        static const Sample sample = make();
        return sample;
    }

    static Sample make()
    {
        QTemporaryDir folder;
        const std::filesystem::path db = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        const std::filesystem::path vcf = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        sample::GeneratorOptions options;
        options.messages = 400;
        sample::generate(db, options, vcf);
        ConversationLoader::Source source;
        source.database = db;
        const ConversationLoader::Result loaded = ConversationLoader::load(GroupStitch::fuzzy, source);
        const Conversation* chosen = nullptr;
        for (const Conversation& conversation : loaded.conversations)
            if (!conversation.isGroup && (chosen == nullptr || conversation.messageCount > chosen->messageCount))
                chosen = &conversation;
        Sample sample;
        if (chosen == nullptr)
            return sample;
        const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(*chosen, false);
        // A few short messages redacted whole, so that redacted chips show.
        RedactionSet redactions;
        int redacted = 0;
        for (const MessageRecord& record : read.records)
            if (record.guid && record.text.size() > 12 && record.text.size() < 40 && redacted++ % 4 == 1)
                redactions.add(Redaction{*record.guid, std::nullopt});
        Export::RecordRender request;
        request.records = read.records;
        request.number = chosen->primaryIdentifier;
        request.formats = {Export::Format::txt};
        request.scope = Export::Scope::all();
        request.redactions = &redactions;
        request.detect = true;
        const Export::Rendered rendered = Export::render(request);
        auto render = std::make_shared<const Transcript::RenderResult>(
            rendered.result.value_or(Transcript::RenderResult::empty()));
        const U16String payload = render->text() + u"\n\nSummarise the plans we made, in three lines.";
        sample.colored = std::make_shared<const ColoredTranscript>(
            TranscriptColorizer::colorize(payload, render->redactedMarks(), render->highlightMarks()), render,
            chosen->id);
        // The subtitle the page would show for these records.
        ConversationStats stats;
        stats.messages = static_cast<int64_t>(read.records.size());
        if (!read.records.empty()) {
            stats.rangeStart = read.records.front().date;
            stats.rangeEnd = read.records.back().date;
        }
        sample.subtitle = toUtf16(TranscriptFeed::readingSubtitle(stats));
        sample.document = ReadingBuilder::build(sample.colored, static_cast<int64_t>(render->text().size()),
                                                u"Ann Lee", sample.subtitle, u"Ann", {});
        if (!render->highlightMarks().empty())
            sample.flagged = render->highlightMarks().front().outputRange.location;
        return sample;
    }
};

enum class Control { none, redact, unredact, note, selection };

// The strip beside the text that holds its scroll bar.
constexpr int readingScrollRoom = 14;

std::unique_ptr<QWidget> transcript(const ShotContext& context, TranscriptMode mode, Control control,
                                    bool atFlagged)
{
    auto frame = std::make_unique<QWidget>();
    // The window's scheme and palette from the start, as the application gives its window:
    // a page pictured before the picture is taken (the cross-fade's old page) has them too.
    applyWindowScheme(frame.get(), context.scheme);
    frame->resize(820, 640);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, DynamicColor(PaletteColor::paperSheet).resolved(context.scheme));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    auto* view = new TranscriptView(mode, nullptr, frame.get());
    // The text's scroll bar stands at the page's edge, beside the text, as the page puts it.
    view->setGeometry(frame->rect().adjusted(0, 0, -readingScrollRoom, 0));
    view->surface()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new PageScrollBar(view->surface()->verticalScrollBar(), view,
                      [shown = frame.get()] { return shown->width(); }, frame.get());
    const Sample& sample = Sample::shared();
    std::shared_ptr<const SurfaceText> text =
        mode == TranscriptMode::reading ? std::shared_ptr<const SurfaceText>(sample.document) : sample.colored;
    view->setText(text, QStringLiteral("sample|all"));
    view->setInsets(16, TranscriptDetail::bottomInset);
    TranscriptActions actions;
    if (control == Control::redact)
        actions.redactButtonTitle = "Redact";
    if (control == Control::unredact)
        actions.unredactButtonTitle = "Unredact";
    if (control == Control::note)
        actions.redactNote = "Only message text can be redacted, not names, times or headings.";
    view->setActions(actions);
    if (atFlagged && text)
        view->surface()->setScrollTarget(UnitRange{sample.flagged, 0});
    if (control == Control::selection && text) {
        // After the scroll target, which selects the flagged item, has been shown.
        const std::optional<UnitRange> shown = text->docRange({sample.flagged, 160});
        QTimer::singleShot(1, view, [view, shown] {
            if (shown)
                view->surface()->setSelection(*shown);
        });
    }
    return frame;
}

// The reading page `ms` into a change: a redaction's new version cross-fading over the old
// page at the same place, and the Redact button giving way to the note.
std::unique_ptr<QWidget> midChange(const ShotContext& context, qint64 ms)
{
    std::unique_ptr<QWidget> frame = transcript(context, TranscriptMode::reading, Control::redact, true);
    auto* view = frame->findChild<TranscriptView*>();
    const Sample& sample = Sample::shared();
    if (view == nullptr || !sample.document)
        return frame;
    frame->show();
    // The page settles first (its target centred, exact heights measured), as a page read
    // for a while has before its reader redacts something.
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    auto* clock = new StillClock(frame.get());
    Motion::setInstant(false);
    // The flagged item redacted: the same conversation and range, a new version of its page.
    const Transcript::RenderResult& render = *sample.colored->render();
    std::vector<Transcript::RedactedMark> redacted = render.redactedMarks();
    std::vector<Transcript::HighlightMark> flagged = render.highlightMarks();
    if (!flagged.empty()) {
        redacted.push_back({flagged.front().outputRange, Redaction{"shot", std::nullopt}});
        flagged.erase(flagged.begin());
    }
    auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(sample.colored->text(), redacted, flagged), sample.colored->render(),
        sample.colored->conversationID());
    view->setText(ReadingBuilder::build(colored, static_cast<int64_t>(render.text().size()), u"Ann Lee",
                                        sample.subtitle, u"Ann", {}),
                  QStringLiteral("sample|all"));
    TranscriptActions actions;
    actions.redactNote = "Only message text can be redacted, not names, times or headings.";
    view->setActions(actions);
    clock->advance(static_cast<int>(ms));
    Motion::setInstant(true);
    return frame;
}

const Registration readingCrossFade{{"reading-crossfade",
                                     "a new version of the page 16 ms into its cross-fade; Redact fading into the note",
                                     [](const ShotContext& context) { return midChange(context, 16); }}};

const Registration readingPage{{"reading-page", "the reading page of a generated conversation: days, speakers, chips",
                                [](const ShotContext& context) {
                                    return transcript(context, TranscriptMode::reading, Control::none, false);
                                }}};
const Registration readingChips{{"reading-chips", "the reading page at its flagged item, with the Redact button",
                                 [](const ShotContext& context) {
                                     return transcript(context, TranscriptMode::reading, Control::redact, true);
                                 }}};
const Registration readingSelection{{"reading-selection", "a selection across a chip and the Unredact button",
                                     [](const ShotContext& context) {
                                         return transcript(context, TranscriptMode::reading, Control::selection, true);
                                     }}};
const Registration readingNote{{"reading-note", "the note on why a selection cannot be redacted",
                                [](const ShotContext& context) {
                                    return transcript(context, TranscriptMode::reading, Control::note, true);
                                }}};
const Registration rawText{{"reading-raw", "the coloured raw text with its flagged and struck marks",
                            [](const ShotContext& context) {
                                return transcript(context, TranscriptMode::raw, Control::unredact, true);
                            }}};

}  // namespace

}  // namespace ostrel::shots
