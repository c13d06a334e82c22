// export-all DB --dir DIR --format F [options]: every conversation written into a new
// folder by the application's Export All driver, with DIR as the folder panel's answer. It
// prints the confirmation, goes on as "Export Anyway", prints each progress step and ends
// with the summary and the files in the order they were written. No saved redactions are
// read; the scope options apply to every conversation as the user's settings would.

#include "app/documents/BulkExportDriver.h"
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"
#include "tools/kit/ScopeOptions.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <array>
#include <cstdlib>
#include <iostream>

namespace ostrel::kit {
namespace {

// The folder panel, answered by the command line.
class AnswerChooser final : public FileChooser {
public:
    // The answer is fixed before the driver asks, so no panel is opened and the driver's question
    // returns at once.
    explicit AnswerChooser(std::filesystem::path answer) : answer_(std::move(answer)) {}
    std::optional<std::filesystem::path> chooseSaveFile(const std::string&, const std::string&) override
    {
        // No value reads as a cancelled panel; this command only answers the request for a new
        // folder.
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override
    {
        // The request is kept so that runExportAll can print the name the driver proposed. The
        // proposal does not change the answer, which is DIR.
        request_ = request;
        return answer_;
    }
    // Holds a default request until chooseNewFolder has run, so read it only after the driver has
    // asked for its destination.
    const FileChooser::NewFolder& request() const { return request_; }

private:
    std::filesystem::path answer_;
    FileChooser::NewFolder request_;
};

// Runs the event loop until `done` holds after a change of the driver's phase.
void waitFor(BulkExportDriver& driver, const std::function<bool()>& done)
{
    // Tested before the loop starts because the driver may have reached the state already. No
    // further signal need follow then, and the loop would wait for ever.
    if (done())
        return;
    QEventLoop loop;
    const auto connection = QObject::connect(&driver, &BulkExportDriver::phaseChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    // A condition may also depend on isRechecking(), which has its own signal. With the phase
    // signal alone, the end of a recheck that leaves the phase as it is would go unnoticed.
    QObject::connect(&driver, &BulkExportDriver::isRecheckingChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    loop.exec();
    QObject::disconnect(connection);
}

// Drives the export through its phases: begin and choose the destination, wait for the
// confirmation, proceed until there is a summary, then print the results. It returns 1 when the
// driver drops its phase without a summary, 2 when the summary lists failures and 0 otherwise.
int runExportAll(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "from", "to", "format", "dir", "remove", "flags"},
                              {"anonymize", "drop-attachments", "drop-reactions", "no-events"});
    const std::string& database = arguments.positional(0, "DB");
    if (arguments.positionals().size() > 1)
        throw UsageError("one database only");
    const auto format = exportFormat(arguments.option("format").value_or(""));
    if (!format)
        throw UsageError("--format takes txt, jsonl, csv, docx, xlsx or pdf");
    const auto dir = arguments.option("dir");
    if (!dir || dir->empty())
        throw UsageError("--dir names the folder to create");
    if (arguments.option("from").has_value() != arguments.option("to").has_value())
        throw UsageError("--from and --to go together");
    const ScopeOptions options = scopeOptions(arguments);

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));

    // The PDF writer draws with Qt, and the driver's results come back through the event loop.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv, so they have to outlive it, which static
    // storage ensures. Qt sees a program name alone and none of the command's own options.
    static int argc = 1;
    static char name[] = "ostrel-kit";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin in this constructor, so QT_QPA_PLATFORM has to be set by now.
    // The 0 passed to setenv keeps a value the caller has already put in the environment.
    const QGuiApplication application(argc, argv);

    BulkExportDriver::Inputs inputs;
    inputs.db = loaded.db;
    inputs.conversations = loaded.conversations;
    inputs.labels = loaded.resolvedLabels;
    inputs.ownerNames = loaded.people.ownerNames();
    inputs.settings = options.settings;
    inputs.dateRange = options.dateRange;
    const std::array<uint8_t, 32> zero{};
    inputs.saved.secret = RedactionSecret{[zero] { return *FingerprintKey::fromBytes(zero); }};

    // The order of these declarations matters: locals are destroyed in reverse, so the driver goes
    // before the chooser and the pools it was given, and all three go before the application
    // object.
    Pools pools;
    AnswerChooser chooser(*dir);
    BulkExportDriver driver(pools, &chooser);
    // Captures inputs by reference and hands out a copy at each call; inputs is declared earlier
    // and so outlives the driver.
    driver.setInputs([&inputs] { return std::optional(inputs); });
    std::vector<std::string> files;
    // Names are gathered as the driver reports them and printed after the summary, which keeps the
    // order of writing.
    driver.setEvents({[&files](const std::string& file) { files.push_back(file); }});
    // The phase can be absent or of another kind, and progressValue() is null for the latter, so
    // only progress phases print a line.
    QObject::connect(&driver, &BulkExportDriver::phaseChanged, &driver, [&driver] {
        if (const auto* progress = driver.phase() ? driver.phase()->progressValue() : nullptr)
            writeLine(std::cout, Json{{"progress", {{"done", progress->done}, {"total", progress->total}}}});
    });

    driver.begin();
    driver.chooseDestination(*format);
    // Two ends are possible: a confirmation to print, or no phase at all, which means there was
    // nothing to export.
    waitFor(driver, [&] { return !driver.phase() || driver.phase()->confirmation() != nullptr; });
    if (!driver.phase()) {
        std::cerr << "Nothing to export.\n";
        return 1;
    }
    // Copied, because the pointer leads into the driver's current phase and proceed() moves the
    // driver on.
    const BulkExportDriver::Confirm confirm = *driver.phase()->confirmation();
    writeLine(std::cout, Json{{"confirm",
                               {{"format", std::string(rawValue(confirm.format))},
                                {"folder", confirm.folder.string()},
                                {"proposedName", chooser.request().proposedName},
                                {"conversationCount", confirm.conversationCount},
                                {"groupCount", confirm.groupCount},
                                {"secretCount", confirm.secretCount},
                                {"inICloud", confirm.inICloud}}}});

    // "Export Anyway", again after every pause, until the run has ended.
    while (true) {
        // After proceed() the old confirmation can still be in place while a recheck runs. Only a
        // confirmation with no recheck under way counts as a pause; without that test the loop
        // could take the old one for a new pause and proceed again.
        driver.proceed();
        waitFor(driver, [&] {
            return !driver.phase() || driver.phase()->summaryValue() != nullptr ||
                   (driver.phase()->confirmation() != nullptr && !driver.isRechecking());
        });
        if (!driver.phase() || driver.phase()->summaryValue() != nullptr)
            break;
        // The wait ended with neither a missing phase nor a summary, so a confirmation is there
        // and can be dereferenced. The driver wants another go-ahead, which the next turn of the
        // loop gives.
        writeLine(std::cout, Json{{"paused", {{"secretCount", driver.phase()->confirmation()->secretCount}}}});
    }
    pools.settle();
    if (!driver.phase()) {
        std::cerr << "Export All ended without a summary.\n";
        return 1;
    }
    // The loop ends only on a missing phase or a summary, and the missing phase has just been
    // dealt with.
    const BulkExportDriver::Summary summary = *driver.phase()->summaryValue();
    Json failures = Json::array();
    for (const auto& failure : summary.failures)
        failures.push_back(Json{{"name", failure.name}, {"reason", failure.reason}});
    writeLine(std::cout, Json{{"summary",
                               {{"folder", summary.folder.string()},
                                {"written", summary.written},
                                {"skipped", summary.skipped},
                                {"failures", failures},
                                {"stopped", summary.stopped}}}});
    for (const std::string& file : files)
        writeLine(std::cout, Json{{"file", file}});
    // Only failures change the code: a run with one failure returns 2, while one that was stopped
    // or skipped conversations but lists no failure returns 0.
    return summary.failures.empty() ? 0 : 2;
}

const Registration exportAllRegistration(
    {"export-all",
     "DB --dir DIR --format txt|jsonl|csv|docx|xlsx|pdf [--contacts VCF] [--from YYYY-MM-DD --to YYYY-MM-DD] "
     "[--anonymize] [--drop-attachments] [--drop-reactions] [--no-events] [--remove phone,email,postalAddress,otp] "
     "[--flags CATEGORIES]",
     "every conversation written into the new folder DIR by the app's Export All (locale of LC_ALL/LANG, zone of "
     "TZ): the confirmation, progress lines, the summary and the files in the order written; never replaces a file; "
     "exit code 2 when the summary lists failures",
     runExportAll});

}  // namespace
}  // namespace ostrel::kit
