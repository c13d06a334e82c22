/*
 * Judges one output against the gate's state. The checks run in a fixed order and the first that
 * applies decides, so acknowledging a warning skips only the warning, not a pending render or a
 * block.
 */
#include "app/model/OutputGate.h"

namespace ostrel {

OutputGate::Verb OutputGate::Verb::of(const PendingExport& request)
{
    switch (request.kind) {
    case PendingExport::Kind::exportFile:
        return exportFile(request.format);
    case PendingExport::Kind::copy:
        return copy();
    case PendingExport::Kind::download:
        return download();
    }
    return copy();
}

OutputGate::Decision OutputGate::decide(Verb verb, bool acknowledged) const
{
    if (outputPending)
        return Decision::notReady();
    const bool copies = verb.kind == Verb::Kind::copy || verb.kind == Verb::Kind::quickCopy;
    if (const std::optional<std::string>& block = copies ? copyBlock : saveBlock)
        return Decision::blocked(Block::because(*block));
    const int count = transcriptFlags + (verb.carriesPrompt() ? promptFlags : 0);
    if (!acknowledged && count > 0)
        return Decision::warn(count);
    // Comes after the warning, so flagged items are raised even while a file is being prepared.
    // Other verbs are not held up by it.
    if (verb.kind == Verb::Kind::exportFile && preparingFile)
        return Decision::blocked(Block::preparingFile());
    return Decision::proceed();
}

}  // namespace ostrel
