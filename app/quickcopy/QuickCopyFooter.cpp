/*
 * Turns one snapshot of the panel's and model's state into the footer's words and symbols.
 * Inputs::of() is the step that reads the model; the other functions depend on nothing but the
 * Inputs they get, so calls on the same snapshot agree. blockReason() feeds both the button and
 * the status line.
 */
#include "app/quickcopy/QuickCopyFooter.h"

#include "app/model/AppModel.h"

#include "ostrelkit/fit/FoundSentence.h"
#include "ostrelkit/platform/PlatformTexts.h"

namespace ostrel {

QuickCopyFooter::Inputs QuickCopyFooter::Inputs::of(const AppModel& model, QuickCopyPhase phase, bool ready)
{
    Inputs in;
    in.phase = phase;
    in.ready = ready;
    in.detail = model.detail().kind;
    in.rendering = model.isRenderingTranscript();
    in.copyBlockReason = model.copyBlockReason();
    in.meter = model.meter();
    in.targetName = model.target().name;
    // Without a rendered result the sentence stays unset, and status() falls back to
    // sensitiveFound.
    if (const auto& result = model.renderedResult())
        in.foundSentence = ostrel::foundSentence(result->highlightMarks());
    return in;
}

std::optional<std::string> QuickCopyFooter::blockReason(const Inputs& in)
{
    if (in.ready && in.phase == QuickCopyPhase::idle && in.detail == PageDetail::Kind::loaded && !in.rendering)
        return in.copyBlockReason;
    return std::nullopt;
}

std::string QuickCopyFooter::heroTitle(const Inputs& in)
{
    if (in.phase == QuickCopyPhase::copied)
        return "Copied";
    // The limit is tested in every phase but copied, and tokens exactly at it still allow a copy.
    if (in.ready && in.meter && in.meter->messageCount >= 1 && in.meter->tokens > pasteLimit(in.meter->window))
        return openInOstrel;
    if (blockReason(in))
        return openInOstrel;
    return "Copy for " + in.targetName;
}

std::string QuickCopyFooter::heroSymbol(const Inputs& in)
{
    if (in.phase == QuickCopyPhase::copied)
        return "checkmark";
    // Follows the title rather than testing the limits again, so symbol and title cannot disagree.
    if (heroTitle(in) == openInOstrel)
        return "arrow.up.forward.app";
    return "doc.on.doc";
}

QuickCopyFooter::Status QuickCopyFooter::status(const Inputs& in)
{
    switch (in.phase) {
    case QuickCopyPhase::idle:
        // Idle without a reason falls out of the switch to the privacy line, as working does.
        if (const std::optional<std::string> reason = blockReason(in))
            return {"exclamationmark.circle.fill", Tone::over, *reason, Tone::primary};
        break;
    case QuickCopyPhase::working:
        break;
    case QuickCopyPhase::flagged:
        return {"exclamationmark.shield.fill", Tone::over, in.foundSentence.value_or(sensitiveFound), Tone::primary};
    case QuickCopyPhase::copied:
        return {"checkmark.circle.fill", Tone::success, "Copied. Paste it into " + in.targetName + ".", Tone::primary};
    case QuickCopyPhase::notReady:
        return {"hourglass", Tone::over, stillPreparing, Tone::primary};
    }
    return {"lock", Tone::secondary, std::string(platformText("Private. It stays on this Mac.")), Tone::secondary};
}

}  // namespace ostrel
