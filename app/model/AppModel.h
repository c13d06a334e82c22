#pragma once

// The one object behind every window: start-up and the conversation list, the open
// conversation and its page, the date scope, the AI target and plan with the payload's
// fit, detections and redactions, prompts, outputs, and the user's settings. Lives on the
// main thread; background work hands its results back before it writes anything. Every
// observed property has a change signal, emitted only when a write changes the value.

// Qt's moc needs none of these to see the signals, and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/documents/BulkExportDriver.h"
#include "app/model/Completeness.h"
#include "app/model/ConversationStats.h"
#include "app/model/LastPlace.h"
#include "app/model/ModelPhase.h"
#include "app/model/ModelValues.h"
#include "app/model/OutputGate.h"
#include "app/model/PageCommands.h"
#include "app/model/PageDetail.h"
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/contacts/AddressBook.h"
#include "ostrelkit/contacts/ContactPhoto.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/ConversationContent.h"
#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ExtractToken.h"
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/documents/ExportSettings.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SharedRecords.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/fit/ContextTarget.h"
#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/fit/FitInputs.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/messagesdb/ChatDBFileMark.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "ostrelkit/platform/Settings.h"
#include "ostrelkit/prompts/Prompt.h"
#include "ostrelkit/prompts/PromptDraft.h"
#include "ostrelkit/prompts/SavedPrompt.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"
#endif

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#ifndef Q_MOC_RUN
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>
#endif

namespace ostrel {

class Alert;
class Announcer;
class Clipboard;
class DatabaseAccess;
class DetectionCache;
class DeviceSource;
class FileChooser;
class Sound;
class PromptBank;
class ColoredTranscript;
class ScopeRendererSlot;
namespace test {
class RenderTestAccess;
}

// A getter, a public setter that compares before it stores, and the stored member. The
// change signal `<name>Changed` is declared with the other signals.
#define OSTREL_OBSERVED(Type, name, setter)                                                  \
public:                                                                                      \
    const Type& name() const { return name##_; }                                             \
    void setter(Type value) { assign(name##_, std::move(value), &AppModel::name##Changed); } \
                                                                                             \
private:                                                                                     \
    Type name##_

// The same without the setter, for properties whose writes run an observer.
#define OSTREL_OBSERVED_READ(Type, name)         \
public:                                          \
    const Type& name() const { return name##_; } \
                                                 \
private:                                         \
    Type name##_

class AppModel final : public QObject {
    Q_OBJECT

public:
    using Probe = std::function<MessagesAccess::AccessProbe(const std::filesystem::path&)>;
    using DateBoundsReader = std::function<ChatDatabase::DateBounds(const std::filesystem::path&)>;
    using HandleLabels = std::map<int64_t, std::string>;
    using Avatars = std::map<std::string, ContactPhoto>;
    using ContentIndex = std::map<std::string, ConversationContent>;
    using Names = std::map<std::string, std::string>;

    // What the model is made over. The entry passes the user's own; tests pass doubles.
    struct Setup {
        Settings& defaults;
        RedactionStore& redactionStore;
        Scheduler& scheduler;
        Pools& pools;
        // The device the last-place key is bound to; used only when no store is given.
        const DeviceSource* device = nullptr;
        std::optional<LastPlaceStore> lastPlace;
        // The saved prompts; none: the bank over the user's prompts file.
        PromptBank* promptBank = nullptr;
        const TargetCatalog* catalog = nullptr;  // none: TargetCatalog::shared()
        std::optional<std::filesystem::path> chatDB;  // none: MessagesAccess::chatDBURL()
        Probe probe;                                  // none: MessagesAccess::probeChatDB
        // Reads the messages' date bounds on a connection of its own while the list loads;
        // none: a new read-only connection to the file.
        DateBoundsReader dateBounds;
        // The default contacts file; none: contactsFilePath(). A file the user chose wins.
        std::optional<std::filesystem::path> contactsFile;
        const AddressBook* addressBook = nullptr;           // none: the desktop's
        const Environment* environment = nullptr;           // none: the process's own
        std::optional<std::string> region;                  // none: the locale's
        DatabaseAccess* access = nullptr;                   // none: DatabaseAccess::shared()
        // The outputs' services; none: that output does nothing.
        Clipboard* clipboard = nullptr;
        Announcer* announcer = nullptr;
        Alert* alert = nullptr;
        FileChooser* fileChooser = nullptr;
        Sound* sound = nullptr;
        // The main window's undo stack (redactions) and the Settings window's (saved
        // prompts); the shell owns them. None: no undo.
        QUndoStack* undoStack = nullptr;
        QUndoStack* settingsUndoStack = nullptr;
        // Whether the event being handled is a key press; none: never.
        std::function<bool()> isKeyPress;
        // Runs the redaction key's first fetch off the main thread; none: the utility pool.
        std::function<void(std::function<void()>)> keyWork;
    };

    // The current terms version and What's New version.
    static constexpr std::string_view legalVersion = "2026-06-16";
    static constexpr std::string_view whatsNewVersion = "1.1";
    // Waits of the model.
    static constexpr std::chrono::seconds downloadRecheck{3};
    static constexpr std::chrono::seconds watchInterval{10};
    static constexpr std::chrono::seconds pollInterval{10};
    static constexpr int64_t downloadProgressStep = 10;
    static constexpr int downloadStallsTolerated = 19;
    // After a load that failed, the database file is looked at this often; a file that is
    // still being written (a copy under way) is waited for this many looks at most.
    static constexpr std::chrono::seconds failedFileRecheck{2};
    static constexpr int copyLooksTolerated = 30;
    // While a copy is written over the loaded database, a file that stays short of its end
    // for this many looks in a row is taken as a copy that stopped, and loaded as it is.
    static constexpr int copyRestLooksTolerated = 5;
    // What the failure screen says while a copy is still being written over the database.
    static constexpr std::string_view copyUnderWay =
        "The Messages database is still being copied. Ostrel reads it as soon as the copy has finished.";

    // What the user's refresh says when the list cannot be read again: the list and the open
    // page both stay as they were, so that they never show two states of the database.
    static constexpr std::string_view listNotRefreshed =
        "The conversation list could not be read again, so the list and this page show what they showed before. "
        "Try Refresh again in a moment.";
    // The same when the files themselves are damaged, which waiting does not mend: most often
    // chat.db copied over without the chat.db-wal that belongs to it, so that the old log's
    // changes are laid over the new file.
    static const std::string& listDamaged();
    // The sidebar's line while another file is being copied over the database: the list and
    // the page stay as they are until the new file is whole, and it is then loaded.
    static constexpr std::string_view databaseReplacedLine = "Messages database being replaced…";

    explicit AppModel(Setup setup, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Start-up and the list
    // Probes and loads; `done` runs once the phase has settled for this run. While another
    // start runs this returns at once (and `done` runs at once).
    void start(std::function<void()> done = {});
    // Rebuilds the list on the open database; follows the selection; new baseline token.
    void refreshList(std::function<void()> done = {});
    // The same, the contacts read again first when asked; `done` learns none when the list
    // was read, else (it stayed as it was) what to tell the user, empty for nothing.
    void refreshListReporting(bool rereadContacts, std::function<void(std::optional<std::string_view> unread)> done);
    // Refreshes the list, then the open page, the page only when the list was read: when
    // it was not, both stay as they were and the user is told why (listNotRefreshed,
    // listDamaged), or nothing while the database is being replaced.
    void refreshAll(std::function<void()> done = {});
    void refreshOpenThread(std::function<void()> done = {});
    void startActivityPolling();
    void stopActivityPolling();
    // Raises the new-activity badge when the database changed since the last load or
    // refresh. When the file at the path is no longer the database that was loaded (gone,
    // unreadable, replaced, cut short, overwritten, or its schema changed under it), starts
    // over instead, so that the screen for what is there now replaces the stale list; a file
    // that looks as a copy under way does is first waited for (databaseBeingReplaced).
    void pollActivityOnce(std::function<void()> done = {});
    static std::optional<std::string> followSelection(const std::string& id, const std::optional<Conversation>& previous,
                                                      const std::vector<Conversation>& conversations);
    // The message texts of one conversation, read the way the reader reads it.
    static std::vector<std::string> decodeBodies(ChatDatabase& db, const Conversation& conversation,
                                                 const HandleLabels& labels);

    // ---- Where names come from (AppModelContacts.cpp)
    // The settings key of the contacts file the user chose.
    static constexpr std::string_view contactsFileKey = "contacts.file";
    // The contacts file read beside the desktop's address book: the one the user chose, else
    // the default one; the one OSTREL_CONTACTS names, read alone, when that is set. Empty
    // when no home folder is known.
    std::filesystem::path contactsFile() const;
    // The sheet that says where names come from and offers to choose a contacts file: its
    // title, what it says of the sources, and of the file read now.
    static constexpr std::string_view contactsSheetTitle = "Names for Your Conversations";
    static constexpr std::string_view contactsSheetSources =
        "Ostrel takes names from your desktop\u2019s address book, where GNOME Contacts and your online accounts "
        "keep them, and from a contacts file: a vCard (.vcf) file exported from your phone or another address book.";
    std::string contactsSheetDetail() const;
    // Whether the page says it shows numbers and offers names: no contacts are read, and the
    // address book is not being asked for the first time (its names may come in a moment).
    bool offersContacts() const { return !contactsGranted_ && !askingAddressBook_; }
    void showContactsSheet();
    void dismissContactsSheet();
    // Asks for a contacts file through the file chooser and uses it (useContactsFile).
    void chooseContactsFile(std::function<void()> done = {});
    // Uses the vCard file at `path` as the contacts file. One that cannot be read, is too
    // large or holds no contact card changes nothing: `contactsFileProblem` says why.
    // Otherwise it is remembered, the names load at once (the reload that follows a Contacts
    // grant) and the sheet closes.
    void useContactsFile(const std::filesystem::path& path, std::function<void()> done = {});
    // Asks the desktop's address book in the background, unless it is being asked already
    // or OSTREL_CONTACTS names the one contacts file. Its answer, when it comes and differs
    // from the last one, puts its names into the list and the open page; no answer asks
    // again after a pause that grows with each unanswered read. Nothing ever waits on it.
    void askAddressBook();
    // The pauses before the address book is asked again after a read it did not answer.
    static constexpr std::chrono::seconds addressBookRetryFirst{5};
    static constexpr std::chrono::seconds addressBookRetryLongest{std::chrono::minutes(5)};

    // ---- Selection
    // `seedKeepsKeyboard`: the find the seed opens shows its match and leaves the keyboard
    // where it is (a row reached by the keys, the user still walking the list).
    void select(const std::optional<std::string>& id, const std::optional<std::string>& seedFind = std::nullopt,
                bool seedKeepsKeyboard = false);
    bool pendingFindKeepsKeyboard() const { return pendingFindKeepsKeyboard_; }
    std::optional<Conversation> selectedConversation() const;
    // A row the user has reached that opens a moment later (the sidebar, walked with a screen
    // reader listening, opens the row once the list rests). Anything that acts on the open
    // conversation opens it first; any selection made meanwhile forgets it.
    struct HeldSelection {
        std::string id;
        std::optional<std::string> seedFind;
        bool byKeys = false;  // reached by the keys: its find leaves the keyboard in the list
        bool operator==(const HeldSelection&) const = default;
    };
    void holdSelection(HeldSelection held) { setHeldSelection(std::move(held)); }
    const std::optional<HeldSelection>& heldSelection() const { return heldSelection_; }
    void dropHeldSelection() { setHeldSelection(std::nullopt); }
    // Opens the held selection; false when nothing was held.
    bool openHeldSelection();
    // Runs `action` once the page holds the answer made for the selected conversation: at once
    // when it does and nothing given before it still waits, else after those, when that answer
    // is published, with the key press that gave it. The held selection opens first. One whose
    // conversation the user has left by then (another row opened or reached) is dropped
    // without a word.
    void whenSelectionCurrent(std::function<void()> action);
    // Whether a command given for the page still waits for it, so that one given now would
    // come after it. (Not while one of them runs: what that one gives is its own next step.)
    bool awaitsSelection() const { return !pageCommands_.empty() && !pageCommands_.running(); }

    // ---- Scope, target and plan
    std::optional<DateRange> activeBounds() const;
    std::optional<int64_t> messageCount(DatePreset preset) const;
    void setCustomRange(Date start, Date end);
    // Trim to Fit: the range the fit estimate trims to at the page's `ratio`, its start moved
    // to a later day until the payload rendered over it fits the plan, becomes the custom
    // range. The measuring renders run off the main thread; false when the estimate has
    // nothing to trim (nothing changes then).
    bool trimToFit(double ratio);
    void rememberPlace();
    void setTarget(const ContextTarget& target);
    void setPlan(const PlanTier& tier);
    // The user's choice of an AI or a plan, on the page or in Quick Copy: it takes its turn
    // among the commands given for the page (after those given before it, before those given
    // after), so that each of them is judged and told against the choices made before it, and
    // the fit it brings is told on the page of the row reached. Being the user's setting, not
    // the page's, it holds even when the user has left that row before its turn came.
    void chooseTarget(const ContextTarget& target);
    void choosePlan(const PlanTier& tier);
    void remeter();
    FitInputs fitInputs() const;
    bool fillInReady() const;
    // Whether the meter on the page answers the choices as they are now: measured against the
    // chosen AI and plan over the rendered range of the chosen scope, with no render, Trim to
    // Fit or topic refresh under way that is about to replace it. Until then the fit sentence
    // may pair the new AI's name with the previous verdict.
    bool fitIsCurrent() const;

    // ---- Settings
    bool onboardingComplete() const;
    bool showSparseBanner() const;
    void setDropAttachmentPlaceholders(bool value);
    void setDropReactions(bool value);
    void setAnonymizeSpeakers(bool value);
    void setShowSystemEvents(bool value);
    void setDetector(SecretCategory category, bool enabled);
    void setScrubber(ScrubberCategory category, bool enabled);
    void setMergeChangedMembership(bool value);
    void completeWelcome();
    void acceptLegal();
    void setIntentPrompt(const std::optional<std::string>& id);
    void selectSettingsTab(SettingsTab tab);
    void dismissSparseBanner();

    // ---- Prompts
    // The user's choice of a prompt, or of none, from a prompt menu.
    void setPrompt(const std::optional<Prompt>& prompt);

    // ---- Prompts and redactions (the prompts layer)
    // The undo stack of the main window in front; its redaction steps go there.
    void setUndoStack(QUndoStack* stack) { undoStack_ = stack; }
    // The saved list and the selection, as an undo step restores them.
    struct PromptsSnapshot {
        std::vector<SavedPrompt> prompts;
        std::optional<Prompt> selected;
        bool operator==(const PromptsSnapshot&) const = default;
    };
    // The key under which Quick Copy remembers its prompt ("" for none).
    static constexpr std::string_view quickCopyPromptKey = "quickCopy.promptID";

    PromptBank& promptBank() const { return *promptBank_; }
    // The saved prompts that have text, as prompts, in their stored order.
    std::vector<Prompt> myPrompts() const;
    // A built-in prompt with that id, else a saved one.
    std::optional<Prompt> prompt(std::string_view id) const;
    void refreshSelectedPrompt(const Prompt& prompt);
    void syncSelectedPrompt();
    PromptsSnapshot promptsSnapshot() const;
    // After a change of the saved list: undo puts `restoring` back, redo the list as it is now.
    void registerPromptsUndo(PromptsSnapshot restoring, const std::string& action);
    void restorePrompts(const PromptsSnapshot& snapshot);
    void writePrompt();
    void editOneOffPrompt();
    void saveOneOffPrompt();
    void useComposedPrompt();
    void pickQuickCopyPrompt(const std::optional<Prompt>& prompt);
    void restoreQuickCopyPrompt();

    // What the review list shows: the visible flagged items and the redaction tokens.
    struct ReviewMarks {
        std::vector<Transcript::HighlightMark> detected;
        std::vector<Transcript::RedactedMark> redacted;
    };
    QUndoStack* undoStack() const { return undoStack_; }
    QUndoStack* settingsUndoStack() const { return settingsUndoStack_; }
    // The sentence shown after saved redactions moved, or hide their whole message because
    // their words are gone or could not be checked; nothing when none did.
    static std::optional<std::string> redactionNotice(int64_t moved, int64_t wholeMessage, int64_t unchecked = 0);
    void redact(TextRange selectedOutput, std::shared_ptr<const ColoredTranscript> shownIn = nullptr);
    // Adds these redactions as one "Redact" step; the selection goes, as after any redaction.
    void addRedactions(const std::vector<Redaction>& found);
    void commitRedactions(RedactionSet set, const std::string& action);
    void updateSelection(TextRange range, std::shared_ptr<const ColoredTranscript> shownIn = nullptr);
    void armUnredact(const Redaction& redaction);
    void unredactArmed();
    std::optional<std::string> redactButtonTitle() const;
    std::optional<std::string> redactUnavailableNote() const;
    void redactAllDetected();
    void reviewFirstSecret();
    void navigate(TextRange range);
    std::optional<std::string> consumePendingFind();
    ReviewMarks reviewMarks() const;

    // ---- Rendering and payload
    void recompute();
    void startPayloadRender();
    // The selected prompt as it goes into the payload: the chat's variant, the topic filled
    // in; nothing without a prompt or when that text is blank.
    std::optional<std::string> renderedPromptBody() const;

    // ---- Output gate
    OutputGate outputGate(OutputGate::Verb verb) const;
    // Whether the payload an output would carry is still to come: a render or the topic's
    // debounce runs, or the page still shows another conversation's answer.
    bool outputPending() const;
    std::optional<std::string> copyBlockReason() const;
    std::optional<std::string> downloadBlockReason() const;

    // ---- Outputs
    // Runs the page's commands that waited for the page that has come to rest (the output
    // that waited for the payload among them), in the order given, if they are still wanted.
    void runPageCommands();
    std::optional<QueuedExport> queuedExport() const { return pageCommands_.waitingOutput(); }

    // ---- Filled by the redaction and prompt layers
    void applyPrompt(const std::optional<Prompt>& prompt);
    void installRedactions(std::shared_ptr<const RedactionStore::Messages> messages);
    void applyIntentPromptIfNeeded();

    // Observers with a rule of their own.
    void setPhase(ModelPhase phase);
    // `detections`, when given, is a cache already made over `records` off the main thread;
    // `sameAsShown`, when known, says whether `records` equal the records shown. None reads
    // as no records.
    void setFullRecords(SharedRecords records, std::shared_ptr<DetectionCache> detections = nullptr,
                        std::optional<bool> sameAsShown = std::nullopt);
    void setFillInTopic(std::string topic);

    // Collaborators.
    Settings& defaults() const { return defaults_; }
    LastPlaceStore& lastPlace() { return lastPlace_; }
    RedactionStore& redactionStore() const { return redactionStore_; }
    const TargetCatalog& catalog() const { return *catalog_; }
    // The timers and pools the model runs on, for views that debounce or search beside it.
    Scheduler& scheduler() const { return scheduler_; }
    Pools& pools() const { return pools_; }
    const std::filesystem::path& chatDB() const { return chatDB_; }
    const std::shared_ptr<DetectionCache>& detections() const { return detections_; }
    const TokenEstimator& estimator() const { return estimator_; }
    int renderCount() const { return renderCount_; }                // how often recompute() ran
    int payloadRenderCount() const { return payloadRenderCount_; }  // how often startPayloadRender() ran

    // ---- Payload rendering, the skipped-message note, Quick Copy and sheets
    // The payload render's result: the payload, its token estimate and its coloured
    // transcript (none for an empty payload).
    struct RenderOutput {
        std::string payload;
        int64_t tokens = 0;
        std::shared_ptr<const ColoredTranscript> colored;
    };
    // The sheet over the main page.
    enum class ActiveSheet { bulkExport, whatsNew, contacts };

    // Applies a payload render while its conversation and generation are current.
    void publishPayload(int gen, const std::optional<std::string>& id, RenderOutput output, int64_t messageCount);
    // Renders the payload again a quarter of a second after the last call.
    void schedulePayloadRefresh();
    // A topic refresh is waiting for its quarter second.
    bool fillInRefreshPending() const { return fillInDebounce_ && !fillInDebounce_->isCancelled(); }
    // One or two sentences on the rows of the range that could not be shown; none when
    // there are none.
    static std::optional<std::string> skippedNote(const std::vector<SkippedMessage>& skipped);
    // Quick Copy and the copy action borrow the model: the main window's place is saved at
    // the first begin and put back (or, on a hand-off, left as the visitor made it) at the end.
    void beginQuickCopy();
    void endQuickCopy(bool restore);
    std::optional<ActiveSheet> activeSheet() const;
    // Only nothing is acted upon: the sheet shown was dismissed.
    void setActiveSheet(std::optional<ActiveSheet> sheet);
    void dismissWhatsNew(bool showTour);

    // ---- Waiting for the open conversation to come to rest (AppModelSettle.cpp)
    // What the wait reads of the model.
    struct SettleFacts {
        PageDetail::Kind detail = PageDetail::Kind::none;
        bool rendering = false;
        bool fillInPending = false;
        bool hasMeter = false;
        bool hasSelection = false;
        // Whether the detail and the meter were made for the selection as it is now.
        bool madeForSelection = false;
        // Nothing is pending and there is an answer to act on: a meter, nothing to show,
        // a failed read, or nothing open.
        bool settled() const;
    };
    SettleFacts settleFacts() const;
    bool isSettled() const { return settleFacts().settled(); }
    // Runs `done` on the main thread once the page of the open conversation has settled or
    // `timeout` has passed, whichever comes first: the wait is a command for that page, in its
    // turn after those given before it, so it runs before returning when the page has already
    // settled and nothing waits. When the user leaves the conversation first, `done` runs then.
    // The caller then reads the model as it is. A timeout of zero runs `done` at once.
    // Cancelling the handle, or the model's end, drops the wait without running `done`.
    Scheduler::Handle settle(Scheduler::Duration timeout, std::function<void()> done);

private:
    // The conversation whose read the page's detail and meter report; none from a new
    // selection until its read has ended.
    std::optional<std::string> detailFor_;
    std::optional<HeldSelection> heldSelection_;
    void setHeldSelection(std::optional<HeldSelection> held)
    {
        if (held == heldSelection_)
            return;
        heldSelection_ = std::move(held);
        emit heldSelectionChanged();
    }
    bool pendingFindKeepsKeyboard_ = false;
    // The commands waiting for the page of the conversation open when each was given.
    PageCommands pageCommands_;
    bool settleCheckPosted_ = false;
    // A change that may have brought the page to rest or taken the user to another row: what
    // waits for the page looks again once the change is over.
    void noteSettleChange();
    // Queues `action` for the page of the open conversation, given with `keyboard`.
    void queuePageCommand(std::function<void()> action, bool keyboard);
    void queuePageCommand(PageCommands::Command command);
    // Runs `command` at once when the page is the open conversation's and nothing given
    // before it waits, else queues it.
    void givePageCommand(PageCommands::Command command);
    // A choice of AI or plan: at once unless something given before it waits, else in its turn,
    // applied also when its row is left.
    void choose(std::function<void()> apply);
    // The page of the open conversation is still to come: another's, or none yet.
    bool pageOnItsWay() const;
    // The notice for an output dropped because the user switched conversations before it ran.
    void saySwitchedBefore(const PendingExport& output);

public:

Q_SIGNALS:
    // A row was held or let go (the menus offer a held row's commands).
    void heldSelectionChanged();
    void phaseChanged();
    void conversationsChanged();
    void avatarsChanged();
    void contactsGrantedChanged();
    void askingAddressBookChanged();
    void hasNewActivityChanged();
    void isRefreshingChanged();
    void databaseBeingReplacedChanged();
    void isIndexingContentChanged();
    void listCompletenessChanged();
    void dbChanged();
    void resolvedLabelsChanged();
    void contactsChanged();
    void peopleChanged();
    void contentIndexChanged();
    void indexGenerationChanged();
    void lastChangeChanged();
    void isStartingChanged();

    void selectedIDChanged();
    void detailChanged();
    void showsPreviousPageChanged();
    void fullRecordsChanged();
    void extractTokenChanged();
    void selectedTitleChanged();
    void pageTitleChanged();
    void selectedNumberChanged();
    void selectedIsGroupChanged();
    void selectedNoteToSelfChanged();
    void selectedGroupChanged();
    void selectedSystemEventsChanged();
    void selectedSkippedChanged();
    void selectedKnownNamesChanged();
    void skippedInRangeChanged();
    void scopeToKeepChanged();
    void quickCopyReturnChanged();

    void targetChanged();
    void planChanged();
    void presetChanged();
    void customRangeChanged();
    void meterChanged();
    void trimInFlightChanged();
    void statsChanged();
    void conversationSpanChanged();
    void recordsSpanChanged();
    void timelineChanged();
    void stagedTimelineChanged();
    void stagedStatsChanged();

    void trimChanged();
    void anonymizeSpeakersChanged();
    void mergeChangedMembershipChanged();
    void showSystemEventsChanged();
    void coloredTranscriptChanged();
    void isRenderingTranscriptChanged();
    void renderGenerationChanged();
    void payloadGenerationChanged();
    void lastMessageCountChanged();
    void scopeRenderInFlightChanged();
    void renderedTranscriptChanged();
    void renderedResultChanged();
    void payloadTextChanged();
    void renderEpochChanged();
    // Review selected a flagged item: the page gives the keyboard to the transcript there.
    void reviewShown();

    void enabledDetectorsChanged();
    void enabledScrubbersChanged();
    void detectedSecretsChanged();
    void redactionsChanged();
    void selectedMessagesChanged();
    void userRedactionsChanged();
    void redactionNoticeChanged();
    void selectionOutputRangeChanged();
    void selectionSourceChanged();
    void armedUnredactChanged();
    void scrollTargetChanged();
    void pendingFindChanged();

    void selectedPromptChanged();
    void composerShownChanged();
    void composerDraftChanged();
    void promptSaveBeatChanged();
    void fillInTopicChanged();
    void promptSelectionDecidedChanged();
    void promptPickedThisSessionChanged();

    void pendingExportChanged();
    void exportBlockerChanged();
    void isPreparingFileChanged();
    void didCopyChanged();
    void copiedByKeyboardChanged();
    void exportNoticeChanged();

    void welcomeCompletedChanged();
    void legalAcceptedVersionChanged();
    void intentPromptIDChanged();
    void replayWelcomeChanged();
    void showingWhatsNewChanged();
    void showingContactsSheetChanged();
    void contactsFileProblemChanged();
    void isReadingContactsFileChanged();
    void whatsNewPendingChanged();
    void whatsNewAutoAllowedChanged();
    void sparseBannerDismissedChanged();
    void settingsRequestChanged();

public:
    // ---- Start-up and the list
    OSTREL_OBSERVED_READ(ModelPhase, phase) = ModelPhase::checking();
    OSTREL_OBSERVED(std::vector<Conversation>, conversations, setConversations);
    OSTREL_OBSERVED(Avatars, avatars, setAvatars);
    OSTREL_OBSERVED(bool, contactsGranted, setContactsGranted) = false;
    // The desktop's address book is being asked for the first time since the model was
    // made: its names may come into the list at any moment.
    OSTREL_OBSERVED(bool, askingAddressBook, setAskingAddressBook) = false;
public:
    // When that first ask began (on the scheduler's clock); none before it.
    const std::optional<Scheduler::TimePoint>& firstAddressBookAsk() const { return firstAddressBookAsk_; }
    OSTREL_OBSERVED(bool, hasNewActivity, setHasNewActivity) = false;
    OSTREL_OBSERVED(bool, isRefreshing, setIsRefreshing) = false;
    // Another file is being copied over the loaded one (see databaseReplacedLine).
    OSTREL_OBSERVED(bool, databaseBeingReplaced, setDatabaseBeingReplaced) = false;
    OSTREL_OBSERVED(bool, isIndexingContent, setIsIndexingContent) = false;
    OSTREL_OBSERVED(Completeness, listCompleteness, setListCompleteness) = Completeness::full();
    OSTREL_OBSERVED(std::shared_ptr<ChatDatabase>, db, setDb);
    OSTREL_OBSERVED(HandleLabels, resolvedLabels, setResolvedLabels);
    OSTREL_OBSERVED(Names, contacts, setContacts);
    OSTREL_OBSERVED(ConversationLoader::People, people, setPeople);
    OSTREL_OBSERVED(std::shared_ptr<const ContentIndex>, contentIndex, setContentIndex);
    OSTREL_OBSERVED(int, indexGeneration, setIndexGeneration) = 0;
    OSTREL_OBSERVED(std::optional<ChatDatabase::ChangeToken>, lastChange, setLastChange);
    OSTREL_OBSERVED(bool, isStarting, setIsStarting) = false;

    // ---- The open conversation
    OSTREL_OBSERVED(std::optional<std::string>, selectedID, setSelectedID);
    OSTREL_OBSERVED(PageDetail, detail, setDetail);
    OSTREL_OBSERVED(bool, showsPreviousPage, setShowsPreviousPage) = false;
    // The open conversation's records, one list shared with the detection cache, the
    // redaction index and the renderers; never null.
public:
    const std::vector<MessageRecord>& fullRecords() const { return *fullRecords_; }
    const SharedRecords& sharedRecords() const { return fullRecords_; }

private:
    SharedRecords fullRecords_ = std::make_shared<const std::vector<MessageRecord>>();
    OSTREL_OBSERVED(std::shared_ptr<ExtractToken>, extractToken, setExtractToken) = std::make_shared<ExtractToken>();
    OSTREL_OBSERVED(std::string, selectedTitle, setSelectedTitle);
    OSTREL_OBSERVED(std::string, pageTitle, setPageTitle);
    OSTREL_OBSERVED(std::string, selectedNumber, setSelectedNumber);
    OSTREL_OBSERVED(bool, selectedIsGroup, setSelectedIsGroup) = false;
    OSTREL_OBSERVED(bool, selectedNoteToSelf, setSelectedNoteToSelf) = false;
    OSTREL_OBSERVED(std::optional<Transcript::GroupRenderInfo>, selectedGroup, setSelectedGroup);
    OSTREL_OBSERVED(std::vector<Transcript::SystemEvent>, selectedSystemEvents, setSelectedSystemEvents);
    OSTREL_OBSERVED(std::vector<SkippedMessage>, selectedSkipped, setSelectedSkipped);
    OSTREL_OBSERVED(Transcript::KnownNames, selectedKnownNames, setSelectedKnownNames);
    OSTREL_OBSERVED(std::vector<SkippedMessage>, skippedInRange, setSkippedInRange);
    OSTREL_OBSERVED(std::optional<std::string>, scopeToKeep, setScopeToKeep);
    OSTREL_OBSERVED(std::optional<QuickCopyReturn>, quickCopyReturn, setQuickCopyReturn);

    // ---- Scope, target and fit
    OSTREL_OBSERVED(ContextTarget, target, assignTarget);
    OSTREL_OBSERVED(PlanTier, plan, assignPlan);
    OSTREL_OBSERVED(DatePreset, preset, setPreset) = DatePreset::all;
    OSTREL_OBSERVED(std::optional<DateRange>, customRange, assignCustomRange);
    OSTREL_OBSERVED(std::optional<TokenMeter>, meter, setMeter);
    // Trim to Fit is measuring the range it will set.
    OSTREL_OBSERVED(bool, trimInFlight, setTrimInFlight) = false;
    OSTREL_OBSERVED(std::optional<ConversationStats>, stats, setStats);
    OSTREL_OBSERVED(std::optional<DateRange>, conversationSpan, setConversationSpan);
    OSTREL_OBSERVED(std::optional<DateRange>, recordsSpan, setRecordsSpan);
    OSTREL_OBSERVED(std::optional<ConversationTimeline>, timeline, setTimeline);
    OSTREL_OBSERVED(std::optional<ConversationTimeline>, stagedTimeline, setStagedTimeline);
    OSTREL_OBSERVED(std::optional<ConversationStats>, stagedStats, setStagedStats);

    // ---- Rendering and payload
    OSTREL_OBSERVED(Transcript::TrimOptions, trim, assignTrim);
    OSTREL_OBSERVED(bool, anonymizeSpeakers, assignAnonymizeSpeakers) = false;
    OSTREL_OBSERVED(bool, mergeChangedMembership, assignMergeChangedMembership) = true;
    OSTREL_OBSERVED(bool, showSystemEvents, assignShowSystemEvents) = true;
    OSTREL_OBSERVED(std::shared_ptr<const ColoredTranscript>, coloredTranscript, setColoredTranscript);
    OSTREL_OBSERVED(bool, isRenderingTranscript, setIsRenderingTranscript) = false;
    OSTREL_OBSERVED(int, renderGeneration, setRenderGeneration) = 0;
    OSTREL_OBSERVED(int, payloadGeneration, setPayloadGeneration) = 0;
    OSTREL_OBSERVED(int64_t, lastMessageCount, setLastMessageCount) = 0;
    OSTREL_OBSERVED(bool, scopeRenderInFlight, setScopeRenderInFlight) = false;
    OSTREL_OBSERVED(std::string, renderedTranscript, setRenderedTranscript);
    OSTREL_OBSERVED(std::shared_ptr<const Transcript::RenderResult>, renderedResult, setRenderedResult);
    OSTREL_OBSERVED(std::string, payloadText, setPayloadText);
    OSTREL_OBSERVED(int, renderEpoch, setRenderEpoch) = 0;

    // ---- Detection and redaction
    OSTREL_OBSERVED(SecretCategorySet, enabledDetectors, assignEnabledDetectors) = SecretCategorySet::all();
    OSTREL_OBSERVED(ScrubberCategorySet, enabledScrubbers, assignEnabledScrubbers);
    OSTREL_OBSERVED(std::vector<DetectedSecret>, detectedSecrets, setDetectedSecrets);
    OSTREL_OBSERVED(RedactionSet, redactions, setRedactions);
    OSTREL_OBSERVED(std::shared_ptr<const RedactionStore::Messages>, selectedMessages, setSelectedMessages);
    OSTREL_OBSERVED(int, userRedactions, setUserRedactions) = 0;
    OSTREL_OBSERVED(std::optional<std::string>, redactionNotice, setRedactionNotice);
    OSTREL_OBSERVED(std::optional<TextRange>, selectionOutputRange, setSelectionOutputRange);
    OSTREL_OBSERVED(std::shared_ptr<const ColoredTranscript>, selectionSource, setSelectionSource);
    OSTREL_OBSERVED(std::optional<Transcript::RedactedMark>, armedUnredact, setArmedUnredact);
    OSTREL_OBSERVED(std::optional<TextRange>, scrollTarget, setScrollTarget);
    OSTREL_OBSERVED(std::optional<std::string>, pendingFind, setPendingFind);

    // ---- Prompts
    OSTREL_OBSERVED(std::optional<Prompt>, selectedPrompt, setSelectedPrompt);
    OSTREL_OBSERVED(bool, composerShown, setComposerShown) = false;
    OSTREL_OBSERVED(PromptDraft, composerDraft, setComposerDraft);
    OSTREL_OBSERVED(int, promptSaveBeat, setPromptSaveBeat) = 0;
    OSTREL_OBSERVED_READ(std::string, fillInTopic);
    OSTREL_OBSERVED(bool, promptSelectionDecided, setPromptSelectionDecided) = false;
    OSTREL_OBSERVED(bool, promptPickedThisSession, setPromptPickedThisSession) = false;

    // ---- Output
    OSTREL_OBSERVED(std::optional<PendingExport>, pendingExport, setPendingExport);
    OSTREL_OBSERVED(std::optional<std::string>, exportBlocker, setExportBlocker);
    OSTREL_OBSERVED(bool, isPreparingFile, setIsPreparingFile) = false;
    OSTREL_OBSERVED(bool, didCopy, setDidCopy) = false;
    OSTREL_OBSERVED(bool, copiedByKeyboard, setCopiedByKeyboard) = false;
    OSTREL_OBSERVED(std::optional<std::string>, exportNotice, setExportNotice);

    // ---- Onboarding, What's New and windows
    OSTREL_OBSERVED(bool, welcomeCompleted, setWelcomeCompleted) = false;
    OSTREL_OBSERVED(std::optional<std::string>, legalAcceptedVersion, setLegalAcceptedVersion);
    OSTREL_OBSERVED(std::optional<std::string>, intentPromptID, assignIntentPromptID);
    OSTREL_OBSERVED(bool, replayWelcome, setReplayWelcome) = false;
    OSTREL_OBSERVED(bool, showingWhatsNew, setShowingWhatsNew) = false;
    OSTREL_OBSERVED(bool, showingContactsSheet, setShowingContactsSheet) = false;
    OSTREL_OBSERVED(std::optional<std::string>, contactsFileProblem, setContactsFileProblem);
    OSTREL_OBSERVED(bool, isReadingContactsFile, setIsReadingContactsFile) = false;
    OSTREL_OBSERVED(bool, whatsNewPending, setWhatsNewPending) = false;
    OSTREL_OBSERVED(bool, whatsNewAutoAllowed, setWhatsNewAutoAllowed) = true;
    OSTREL_OBSERVED(bool, sparseBannerDismissed, setSparseBannerDismissed) = false;
    OSTREL_OBSERVED(std::optional<SettingsTab>, settingsRequest, setSettingsRequest);

    // ---- Outputs: copy, download and export
public:
    // The last file saved by download or export.
    struct DownloadResult {
        std::filesystem::path url;
        std::optional<std::string> promptCopied;  // the prompt put on the clipboard, if any
        std::string targetName;                   // the AI chosen when it was saved
        bool operator==(const DownloadResult&) const = default;
    };

    static constexpr std::chrono::seconds copiedFlashWait{2};
    static constexpr std::chrono::seconds exportNoticeWait{6};

    // The one way the main window asks for an output: asks the gate and carries it out,
    // queues it, opens the warning, or says why not. `acknowledged`: the warning's go-ahead.
    void perform(const PendingExport& output, bool acknowledged);
    // Puts the payload on the clipboard and flashes the copied state, or says it did not
    // take; true when it took.
    bool copyPayload();
    // The user's output options and the names files get, for the open conversation.
    ExportSettings exportSettings() const;
    // Those options over the page's active bounds and the conversation's known names.
    Export::Scope exportScope() const;
    ExportNaming exportNaming() const;
    // Renders the export file from the state as it is now; safe to run on any thread.
    std::function<DocumentBytes()> fileRenderer(ExportFormat format) const;
    // The kind of file a save panel offers for a format.
    static FileChooser::Filter contentType(ExportFormat format);
    // The folder save panels open in: the user's Downloads folder.
    static std::filesystem::path downloadsFolder();
    // The title of the save panel of an output: the command that opened it, "Export" for the
    // transcript saved for upload and "Export As PDF" (and so on) for a format's export.
    static std::string savePanelTitle(const PendingExport& output);

Q_SIGNALS:
    void lastDownloadChanged();

public:
    OSTREL_OBSERVED(std::optional<DownloadResult>, lastDownload, setLastDownload);

private:
    void download();
    void saveExport(ExportFormat format);
    void finishExport(ExportFormat format, DocumentBytes data, const std::optional<std::string>& id, int generation);
    void showExportNotice(const std::string& text);
    void flashCopied();
    // Writes `text` to the clipboard; false when it did not read back.
    bool writeClipboard(const std::string& text);
    // Writes the bytes atomically off the main thread, then `saved` on it; a failure alerts.
    void saveFile(std::filesystem::path url, std::string bytes, std::function<void()> saved);
    void showSaveFailure(const std::string& reason);
    void announce(const std::string& text);

    std::function<bool()> isKeyPress_;
    std::optional<bool> heldKeyboard_;
    Scheduler::Handle copiedFlash_;
    Scheduler::Handle exportNoticeTimer_;

private:
    // A task the model keeps a handle on: a scheduled wait, a background loop, or both.
    struct Task {
        Scheduler::Handle timer;
        std::shared_ptr<std::stop_source> stop = std::make_shared<std::stop_source>();
        void cancel() const
        {
            timer.cancel();
            stop->request_stop();
        }
        bool isCancelled() const { return stop->stop_requested(); }
    };

    // Work off the main thread: its value, or the error it threw.
    template <class T>
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    template <class T, class Signal>
    void assign(T& member, T value, Signal signal)
    {
        if (member == value)
            return;
        member = std::move(value);
        Q_EMIT(this->*signal)();
    }

    // Hands a large value to a pool to be freed there: freeing a conversation's records
    // or render is itself a long pass the main thread must not make.
    template <class T>
    void discard(T value)
    {
        auto held = std::make_shared<T>(std::move(value));
        pools_.run(Pools::Priority::utility, [held]() mutable { held.reset(); });
    }

    // Runs `work` on a pool and hands its outcome to `apply` on the main thread, unless the
    // model is gone by then.
    template <class Work, class Apply>
    void inBackground(Pools::Priority priority, Work work, Apply apply);

    void applyStoredSettings();
    ConversationLoader::Source loaderSource() const;
    // What a background read of the list needs, copied on the GUI thread.
    struct ListInputs {
        std::shared_ptr<ChatDatabase> db;
        GroupStitch stitch;
        Names contacts;
        ConversationLoader::People people;

        struct Listed {
            std::vector<Conversation> conversations;
            std::shared_ptr<const Conversations::ListReading> reading;  // what they were built from
        };
        Listed list() const;
    };
    std::shared_ptr<const ListInputs> listInputs(std::shared_ptr<ChatDatabase> db) const;
    GroupStitch stitch() const;
    void finishStart(const std::function<void()>& done);
    void loadConversations(std::function<void()> done);
    // `bounds`: the date bounds read beside the load; none: read them on the loaded connection.
    void afterLoad(std::optional<ChatDatabase::DateBounds> bounds, std::function<void()> done);
    void openLastPlace();
    void clearSelection();
    void clearPage();
    void removeUndoActions();
    // The redaction store could not read or keep this conversation's redactions.
    void redactionStoreFailed(const std::exception& failure);
    // Store steps and the redaction key: a step that needs a key the secret store has not
    // given yet waits, after every step already waiting, until a worker has fetched it.
    struct RedactionKeyWaiter {
        std::function<void(std::exception_ptr failure)> step;
        // A save's own arguments, for making it at quit; a load has none.
        std::optional<RedactionSet> saving;
        std::shared_ptr<const RedactionStore::Messages> messages;
    };
    void withRedactionKey(bool needsKey, RedactionKeyWaiter waiter);
    // Whether a step may run at once: nothing waits before it and it needs no key not yet at hand.
    bool redactionStepRunsNow(bool needsKey) const;
    void fetchRedactionKey();
    void redactionKeyArrived(std::exception_ptr failure);
    void loadRedactions(const RedactionStore::Messages& messages);
    void saveRedactions(const RedactionSet& redactions, const RedactionStore::Messages& messages);
    // Whether the open conversation's page waits for its saved redactions.
    bool redactionsAwaitKey() const;
    // The saves still waiting for the key, made now; the model is going.
    void flushRedactionSaves();
    void selectSource(const Conversation& conversation);
    void extractSelection(const Conversation& conversation, bool resetScope, std::shared_ptr<ExtractToken> token,
                          std::function<void()> done = {});
    void followOpenConversation(const std::optional<Conversation>& previous);
    // Reads the contacts again when access has come since the load (always with `reread`);
    // `done` says whether names were adopted.
    void adoptContactsGrant(bool reread, std::function<void(bool)> done);
    void refreshList(bool rereadContacts, std::function<void()> done);
    void buildContentIndex();
    void installContentIndex(std::shared_ptr<const ContentIndex> index, int generation);
    void resolveEmptyState(std::function<void()> done);
    void monitorStep(Task task, int64_t lastProgress, int stalls);
    void historyArrived(std::vector<Conversation> list, const std::function<void()>& done);
    void watchForMessages();
    // While a load's failure is shown: looks at the database file every few seconds (`last`:
    // at the last look; `failedOn`: when the load failed), says so while it is being written
    // and loads it again once it has come to rest as another file than the one that failed.
    void watchFailedFile(ChatDBFileMark last, ChatDBFileMark failedOn, ModelPhase failed);
    // While a load's failure that the program writing the database caused is shown (in the
    // read's own words): the load is made again a few seconds later, and again after each
    // such failure, until the writer lets a read through.
    void tryAgainAfterTheWriter();
    // The file at the path departed from the loaded one: while it is being written (a copy
    // under way) the list and the page stay, and it is looked at again until it is at rest;
    // otherwise, and then, the model starts over on it.
    void followDepartedFile(const ChatDBFileMark& now);
    void waitForReplacement(ChatDBFileMark last, int restLooks);
    void endReplacementWait();
    void scheduleNextPoll(Task task);
    // The address book's last answer, given again at once; none before it has answered.
    std::shared_ptr<const AddressBook> answeredBook() const;
    void addressBookAnswered(std::optional<AddressBook::Reading> reading);
    // Builds the names of the address book's last answer and the contacts file into the
    // list of the last reading of the database, and takes them; `done` runs once they are in
    // the list, or are not to be taken.
    void takeAddressBookNames(std::function<void()> done);
    // Builds the list of the last reading of the database again with the names the model
    // has now, and takes it with the labels those names give; `done` runs when that is
    // over, taken or outdated.
    void relist(std::function<void()> done = {});
    void judgeCompleteness(std::function<void()> done);
    void judgeCompleteness(std::optional<ChatDatabase::DateBounds> known, std::function<void()> done);

    Settings& defaults_;
    RedactionStore& redactionStore_;
    Scheduler& scheduler_;
    Pools& pools_;
    const TargetCatalog* catalog_;
    std::filesystem::path chatDB_;
    Probe probe_;
    DateBoundsReader dateBounds_;
    std::optional<std::filesystem::path> contactsFile_;
    const AddressBook& addressBook_;
    const Environment& environment_;
    std::optional<std::string> region_;
    DatabaseAccess* access_;
    Clipboard* clipboard_;
    Announcer* announcer_;
    Alert* alert_;
    FileChooser* fileChooser_;
    Sound* sound_;
    LastPlaceStore lastPlace_;
    std::unique_ptr<PromptBank> ownBank_;
    PromptBank* promptBank_;
    HeuristicEstimator estimator_;
    std::shared_ptr<DetectionCache> detections_;

    std::optional<Task> indexTask_;
    std::optional<Task> activityPollTask_;
    // The address book: the read under way, the wait before the next one, the pause that
    // wait takes, and the last answer.
    std::optional<Task> addressBookRead_;
    std::optional<Task> addressBookRetry_;
    Scheduler::Duration addressBookPause_ = addressBookRetryFirst;
    bool addressBookHasEnded_ = false;  // a read has answered, or given up, once
    std::optional<Scheduler::TimePoint> firstAddressBookAsk_;
    std::shared_ptr<const AnsweredAddressBook> addressBookAnswer_;
    // What the list on screen was built from; none before a load.
    std::shared_ptr<const Conversations::ListReading> listReading_;
    // The file the open database was loaded from, marked just before it was opened.
    std::optional<ChatDBFileMark> loadedFile_;
    std::optional<Task> emptyStateTask_;
    std::optional<Task> messageWatchTask_;
    std::optional<Task> failedFileTask_;
    std::optional<Task> replacementTask_;
    // How many looks at a database file being written the failures since the last load
    // have taken.
    int copyLooks_ = 0;
    std::optional<Task> fillInDebounce_;
    // What the message watch's thread reads: whether the phase still calls for watching.
    std::shared_ptr<std::atomic<bool>> watchActive_ = std::make_shared<std::atomic<bool>>(false);
    bool restartAfterStart_ = false;
    std::vector<std::function<void()>> startWaiters_;
    int renderCount_ = 0;
    int payloadRenderCount_ = 0;

    // ---- Export All (AppModelBulk.cpp): the driver lives as long as the model and asks it
    // for its inputs through a provider that holds the model weakly.
public:
    BulkExportDriver& bulk() const { return *bulk_; }
    BulkExportDriver::Inputs bulkInputs() const;
    // Opens Export All; nothing while the conversation list is empty.
    void beginExportAll();

private:
    std::unique_ptr<BulkExportDriver> makeBulk();
    std::unique_ptr<BulkExportDriver> bulk_ = makeBulk();
    // ---- Payload rendering and sheets
    struct ScopeSnapshot;
    struct ScopeRendered;
    // Runs off the main thread; none when the render was stopped before it had a result.
    static std::optional<ScopeRendered> renderScope(const ScopeSnapshot& snapshot);
    static std::optional<ScopeRendered> renderScopeAfresh(const ScopeSnapshot& snapshot);
    // What a scope render of the current page reads, with `stop` as its stop token.
    std::shared_ptr<ScopeSnapshot> scopeSnapshot(std::stop_token stop);
    // The tokens of the payload that the page would show over `range` with `body` as its
    // prompt; none when stopped. Off the main thread. `rendered`, when given, receives the
    // render measured.
    static std::optional<int64_t> measurePayload(ScopeSnapshot& snapshot, const DateRange& range,
                                                 const std::optional<std::string>& body,
                                                 std::shared_ptr<const ScopeRendered>* rendered = nullptr);
    // Keeps a finished render in the memo under the snapshot's scope (over the range `over`
    // when given), so that the page's own render of that scope finds it.
    static void keepScopeRender(const ScopeSnapshot& snapshot, std::shared_ptr<const ScopeRendered> rendered,
                                const std::optional<DateRange>& over = std::nullopt);
    // The custom range that setCustomRange() makes of a start and an end: both whole days.
    static DateRange customBounds(Date start, Date end);
    std::optional<Task> trimTask_;
    // What a meter was measured for: the AI, its plan and the bounds of the rendered scope.
    struct FitFor {
        std::string targetID;
        PlanTier plan;
        std::optional<DateRange> bounds;
        bool operator==(const FitFor&) const = default;
    };
    std::optional<FitFor> meterFor_;
    // The bounds of the scope whose render the page shows (taken when its render started).
    std::optional<DateRange> renderedBounds_;
    void applyScopeRender(int generation, const std::optional<std::string>& id, ScopeRendered rendered,
                          std::optional<DateRange> bounds);
    // Whether the Export All sheet has something to show, and its dismissal.
    bool bulkSheetOpen() const;
    void dismissBulkSheet();
    std::optional<Task> renderTask_;
    // The full renderer of the current record list; replaced and cancelled with the list.
    std::shared_ptr<ScopeRendererSlot> scopeRenderers_;
    // The last scope renders of the current record list, dropped with the list.
    struct ScopeMemo;
    std::shared_ptr<ScopeMemo> scopeMemo_;
    // The last scope render's transcript, shared with the memo and the payload render so
    // that neither copies it on the main thread; used while it equals `renderedTranscript`.
    std::shared_ptr<const std::string> renderedText_;
    // Lets the render tests queue an output the way a refused-while-rendering request does.
    friend class test::RenderTestAccess;
    // ---- The prompts layer
    // The render result a selection in `shown` may redact into; none for another
    // conversation's or an outdated transcript.
    const Transcript::RenderResult* renderForScreen(const ColoredTranscript* shown) const;
    void applyRedactions(RedactionSet set);
    // Says a redaction's result once the page shows it (at once when nothing is being
    // rendered); a newer result waiting replaces an older, and another conversation's page
    // says neither.
    void announceOnceShown(std::string text);
    void speakShownRedaction();
    struct WaitingSpeech {
        std::optional<std::string> conversation;
        std::string text;
    };
    std::optional<WaitingSpeech> redactionSpeech_;
    void registerRedactionUndo(RedactionSet restoring, RedactionSet then, const std::string& action);
    // The appended prompt when it holds a flagged item: the whole prompt's range in the
    // output, and the first item's text and kind.
    struct PromptFlag {
        TextRange range;
        std::string item;
        SecretCategory category;
    };
    std::optional<PromptFlag> promptFlag() const;
    void chooseComposedPrompt(bool save);
    void openOneOffInComposer(bool save);
    QPointer<QUndoStack> undoStack_;
    QPointer<QUndoStack> settingsUndoStack_;
    // ---- The redaction key
    std::function<void(std::function<void()>)> keyWork_;
    bool redactionKeyFetching_ = false;
    std::vector<RedactionKeyWaiter> redactionKeyWaiters_;
    // The messages whose saved redactions the page waits for.
    std::shared_ptr<const RedactionStore::Messages> redactionsAwaitKeyFor_;
};

#undef OSTREL_OBSERVED
#undef OSTREL_OBSERVED_READ

}  // namespace ostrel
