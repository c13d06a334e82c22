// The model subcommand's steps over the fill-in topic and Quick Copy's borrowing, and the
// state of the rendered page: the payload, its meter and road, and what the output gate
// answers for each kind of output.

#include "app/model/AppModel.h"
#include "app/model/PayloadRoute.h"
#include "tools/kit/Command.h"
#include "tools/kit/model/ModelSteps.h"

#include "ostrelkit/base/Digest.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace ostrel::kit {
namespace {

// Puts the gate's decision into one string: a warning over three items reads "warn(3)". A block
// caused by another file in preparation gets a fixed text; other blocks carry the reason the gate
// gives.
std::string decisionText(const OutputGate::Decision& decision)
{
    switch (decision.kind) {
    case OutputGate::Decision::Kind::proceed: return "proceed";
    case OutputGate::Decision::Kind::notReady: return "notReady";
    case OutputGate::Decision::Kind::warn: return "warn(" + std::to_string(decision.warnCount) + ")";
    case OutputGate::Decision::Kind::blocked:
        if (decision.block.kind == OutputGate::Block::Kind::preparingFile)
            return "blocked: preparing another file";
        return "blocked: " + decision.block.reason;
    }
    return "proceed";
}

// Describes the payload without printing it all. The digest covers every byte, so two runs can be
// compared even when their first and last lines agree.
Json payloadState(const AppModel& model)
{
    const std::string& text = model.payloadText();
    const size_t firstEnd = text.find('\n');
    // The search starts at the second to last byte, so a closing line break is not taken for the
    // start of the last line. For "a\nb\n" it starts at 2, finds the break at 1 and leaves "b\n",
    // from which the next step drops the break. With a single byte, `size() - 2` wraps to npos,
    // which searches the whole string.
    const size_t lastStart = text.rfind('\n', text.empty() ? 0 : text.size() - 2);
    std::string last = lastStart == std::string::npos ? text : text.substr(lastStart + 1);
    if (last.ends_with('\n'))
        last.pop_back();
    return Json{{"bytes", text.size()},
                {"firstLine", text.substr(0, firstEnd)},
                {"lastLine", last},
                {"sha256", Digest::hex(Digest::sha256(text))},
                {"detail", model.detail().text()}};
}

// Shows the rendered page and asks the gate about each kind of output without performing one.
void addRenderState(const ModelContext& context, Json& out)
{
    const AppModel& model = context.model;
    if (const std::optional<TokenMeter>& meter = model.meter())
        out["meter"] = Json{{"tokens", meter->tokens},
                            {"window", meter->window},
                            {"label", meter->targetLabel},
                            {"messageCount", meter->messageCount},
                            {"apiWindow", meter->apiWindow},
                            {"routing", rawValue(meter->routing())}};
    else
        out["meter"] = Json();
    // Takes the optional meter as it is, so a route is printed even while `meter` is null.
    out["route"] = rawValue(payloadRoute(model.meter(), model.selectedPrompt()));
    out["payload"] = payloadState(model);

    using Verb = OutputGate::Verb;
    Json gate = Json::object();
    // The verb is passed twice: first to get the gate for that output, then to ask that gate for
    // its decision.
    const auto judge = [&](const std::string& name, Verb verb) {
        gate[name] = decisionText(model.outputGate(verb).decide(verb, false));
    };
    judge("copy", Verb::copy());
    judge("download", Verb::download());
    // Goes through the full list of formats, so a format added there gets its own "export." key
    // with no change here.
    for (const ExportFormat format : allExportFormats)
        judge("export." + std::string(rawValue(format)), Verb::exportFile(format));
    judge("dragOut", Verb::dragOut());
    judge("quickCopy", Verb::quickCopy());
    out["gate"] = gate;
    out["blocks"] = Json{{"copy", optionalText(model.copyBlockReason())},
                         {"download", optionalText(model.downloadBlockReason())}};
    out["skippedNote"] = optionalText(AppModel::skippedNote(model.skippedInRange()));
    out["render"] = Json{{"generation", model.renderGeneration()},
                         {"payloadGeneration", model.payloadGeneration()},
                         {"epoch", model.renderEpoch()},
                         {"isRenderingTranscript", model.isRenderingTranscript()}};
    out["fillInTopic"] = model.fillInTopic();
    // Tells whether the model holds something to give back after a borrow, not what it holds.
    out["borrowed"] = model.quickCopyReturn().has_value();
}

// Sets the topic and then blocks until the refresh it causes is done or five seconds have passed.
// At the deadline it ends without an error, and the state is printed as it stands.
void setTopic(ModelContext& context, const std::string& topic)
{
    context.model.setFillInTopic(topic);
    // The refresh waits a quarter of a second on the real clock; the step waits for it so
    // that the state printed is the one it leads to.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // This loop holds the thread, so events are processed by hand; work that waits on the event
    // loop could not run otherwise. The short sleep keeps the wait from using a full core.
    while (context.model.fillInRefreshPending() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

const ModelStepRegistration renderRegistration(
    {
        {"topic", {"a topic"}, [](ModelContext& c, auto a) { setTopic(c, a[0]); }},
        {"borrow", {}, [](ModelContext& c, auto) { c.model.beginQuickCopy(); }},
        {"return", {"restore or handoff"},
         [](ModelContext& c, auto a) {
             // Both words are checked because the call below compares with "restore" alone;
             // without this test a misspelt word would count as a handoff.
             if (a[0] != "restore" && a[0] != "handoff")
                 throw UsageError("return takes restore or handoff, not \"" + a[0] + "\"");
             c.model.endQuickCopy(a[0] == "restore");
         }},
    },
    addRenderState);

}  // namespace
}  // namespace ostrel::kit
