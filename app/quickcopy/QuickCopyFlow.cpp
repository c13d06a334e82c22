/*
 * Runs a Quick Copy showing from typed text to a finished copy. Text leads to a search, its hits
 * to a highlight, and the highlight, after a pause, to the model's selection. A copy waits for its
 * turn in the queue, lets the gate decide, copies and turns the decision into a phase; all but the
 * copy-anyway path also wait for the model to settle. Delayed steps carry the session number and
 * searches a generation number, so late ones are dropped. A turn taken from the queue has to be
 * given back, or copies sharing that queue would wait behind it.
 */
#include "app/quickcopy/QuickCopyFlow.h"

#include "app/quickcopy/QuickCopyFooter.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

namespace {

const ConversationSearch::OrderedIndex& emptyIndex()
{
    // Static, so that the returned reference stays valid after the call.
    static const ConversationSearch::OrderedIndex none;
    return none;
}

// Empty text is blank too, and only spaces and tabs count: a line break makes the text a real
// query.
bool blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::vector<ConversationSearch::Hit> find(const std::string& query, const std::vector<Conversation>& conversations,
                                          const ConversationSearch::OrderedIndex& index)
{
    std::vector<ConversationSearch::Hit> found = ConversationSearch::run(query, conversations, index);
    // Keeps the front of the list: of 8 hits the first 5 stay.
    if (found.size() > QuickCopyFlow::maxHits)
        found.resize(QuickCopyFlow::maxHits);
    return found;
}

}  // namespace

QuickCopyFlow::QuickCopyFlow(AppModel& model, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), hooks_(std::move(hooks)),
      conversations_(std::make_shared<const std::vector<Conversation>>(model.conversations())),
      targetID_(model.target().id), conversationCount_(model.conversations().size()),
      copies_(hooks_.copies ? hooks_.copies : std::make_shared<CopyQueue>())
{
    const auto refreshHits = [this] {
        if (showing_)
            search(searched_, Highlight::kept);
    };
    connect(&model_, &AppModel::isIndexingContentChanged, this, refreshHits);
    connect(&model_, &AppModel::conversationsChanged, this, [this, refreshHits] {
        // The snapshot is replaced, not edited, so a search still running on the pool keeps
        // reading the list it was given.
        conversations_ = std::make_shared<const std::vector<Conversation>>(model_.conversations());
        // With an equal count, the listed hits stay as they are and the new snapshot serves the
        // next search.
        if (model_.conversations().size() == conversationCount_)
            return;
        conversationCount_ = model_.conversations().size();
        refreshHits();
    });
    // A new range or AI makes what was decided or copied out of date.
    connect(&model_, &AppModel::presetChanged, this, [this] { setPhase(QuickCopyPhase::idle); });
    connect(&model_, &AppModel::targetChanged, this, [this] {
        if (model_.target().id == targetID_)
            return;
        targetID_ = model_.target().id;
        setPhase(QuickCopyPhase::idle);
    });
    connect(&model_, &AppModel::selectedIDChanged, this, &QuickCopyFlow::changed);
}

QuickCopyFlow::~QuickCopyFlow()
{
    cancelTasks();
}

// ---- Showings

void QuickCopyFlow::begin(const std::string& seed)
{
    cancelTasks();
    showing_ = true;
    // From here on, delayed steps and queued copies that carry the previous number do nothing.
    ++session_;
    query_ = seed;
    phase_ = QuickCopyPhase::idle;
    followedID_.reset();
    // What the last showing listed stays out of this one.
    debounced_.clear();
    hits_.clear();
    highlight_ = 0;
    search(seed, Highlight::openConversation);
    emit changed();
}

void QuickCopyFlow::end()
{
    // Cleared before the queue turn is released below, so that another queued copy of this showing
    // finds it over and passes its turn on.
    showing_ = false;
    ++searchGeneration_;
    cancelTasks();
}

// Cancelling a settle task also cancels the release at its end, so the queue turn is given back
// here.
void QuickCopyFlow::cancelTasks()
{
    searchTask_.cancel();
    followTask_.cancel();
    for (const Scheduler::Handle& task : tasks_)
        task.cancel();
    tasks_.clear();
    followedID_.reset();
    release();
}

void QuickCopyFlow::queued(std::function<void()> action)
{
    // The session is noted when the copy is requested, not when its turn comes. A stale turn is
    // handed on at once, without running the action.
    copies_->enqueue([self = QPointer<QuickCopyFlow>(this), session = session_,
                      action = std::move(action)](CopyQueue::Done done) {
        if (!self || self->session_ != session || !self->showing_)
            return done();
        self->release_ = std::move(done);
        action();
    });
}

void QuickCopyFlow::release()
{
    // The member is emptied before the call, so a second release does nothing, and a turn handed
    // over during the call is not overwritten.
    if (CopyQueue::Done done = std::exchange(release_, {}))
        done();
}

// The step captures `this` unguarded; that holds because the handle is kept in `tasks_` and the
// destructor cancels them.
Scheduler::Handle QuickCopyFlow::later(Scheduler::Duration delay, std::function<void()> step)
{
    const Scheduler::Handle handle =
        model_.scheduler().schedule(delay, [this, session = session_, step = std::move(step)] {
            if (session == session_ && showing_)
                step();
        });
    tasks_.push_back(handle);
    return handle;
}

// ---- Search and highlight

void QuickCopyFlow::search(const std::string& query, Highlight highlight)
{
    // Each search takes a new number, and hits arriving with an older one are dropped. If "an" is
    // search 4 and "ann" search 5, the hits of 4 are ignored even when they arrive last.
    const int generation = ++searchGeneration_;
    searched_ = query;
    if (blank(query)) {
        showHits(query, find(query, *conversations_, emptyIndex()), highlight);
        return;
    }
    Pools& pools = model_.pools();
    // The worker uses only what it captured: copies and shared pointers, no members. `self` is
    // tested only in the posted step that lists the hits.
    pools.run(Pools::Priority::userInitiated,
              [&pools, generation, query, highlight, conversations = conversations_, index = model_.contentIndex(),
               self = QPointer<QuickCopyFlow>(this)] {
                  auto hits = std::make_shared<std::vector<ConversationSearch::Hit>>(
                      find(query, *conversations, index ? *index : emptyIndex()));
                  pools.post(nullptr, [self, generation, query, highlight, hits] {
                      if (self && self->showing_ && generation == self->searchGeneration_)
                          self->showHits(query, std::move(*hits), highlight);
                  });
              });
}

void QuickCopyFlow::showHits(const std::string& query, std::vector<ConversationSearch::Hit> hits, Highlight highlight)
{
    debounced_ = query;
    hits_ = std::move(hits);
    switch (highlight) {
    case Highlight::openConversation: {
        const auto open = std::find_if(hits_.begin(), hits_.end(), [this](const ConversationSearch::Hit& hit) {
            return model_.selectedID() == hit.conversation.id;
        });
        // If the open conversation is the third hit, the highlight becomes 2; if it is not listed,
        // 0.
        highlight_ = open == hits_.end() ? 0 : static_cast<int>(open - hits_.begin());
        break;
    }
    case Highlight::first:
        highlight_ = 0;
        break;
    case Highlight::kept:
        break;
    }
    followHighlight();
    emit changed();
}

void QuickCopyFlow::setQuery(const std::string& query)
{
    if (!showing_)
        return;
    query_ = query;
    searchTask_.cancel();
    const auto run = [this] {
        // Typing on and then back to the searched text within the 80 ms pause starts no search.
        if (query_ != searched_)
            search(query_, Highlight::first);
    };
    // Clearing the field lists everyone at once; typing waits for a pause.
    if (query.empty())
        run();
    else
        searchTask_ = later(searchPause, run);
}

void QuickCopyFlow::setHighlight(int index)
{
    if (index == highlight_)
        return;
    highlight_ = index;
    followHighlight();
    emit changed();
}

void QuickCopyFlow::move(int step)
{
    if (hits_.empty())
        return;
    const int count = static_cast<int>(hits_.size());
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second one: from 0 by -1 with 5 hits gives -1, then 4.
    setHighlight(((highlight_ + step) % count + count) % count);
}

const ConversationSearch::Hit* QuickCopyFlow::highlighted() const
{
    // The index can lie past the end: with no hits it is still 0, and a refresh that keeps it may
    // bring a shorter list. Callers have to expect null.
    if (highlight_ < 0 || highlight_ >= static_cast<int>(hits_.size()))
        return nullptr;
    return &hits_[static_cast<size_t>(highlight_)];
}

bool QuickCopyFlow::ready() const
{
    const ConversationSearch::Hit* hit = highlighted();
    return hit != nullptr && model_.selectedID() == hit->conversation.id;
}

void QuickCopyFlow::followHighlight()
{
    const ConversationSearch::Hit* hit = highlighted();
    const std::optional<std::string> key = hit ? std::optional<std::string>(hit->conversation.id) : std::nullopt;
    // New hits with the same conversation highlighted do not restart the pause. Once `commit()`
    // has cancelled the task, the same conversation is followed afresh.
    if (followedID_ && key == *followedID_ && !followTask_.isCancelled())
        return;
    followTask_.cancel();
    followedID_ = key;
    if (!key || model_.selectedID() == *key)
        return;
    // Stepping quickly through the list opens only the conversation where the highlight rests for
    // 180 ms.
    followTask_ = later(selectPause, [this, id = *key] {
        model_.select(id);
        setPhase(QuickCopyPhase::idle);
    });
}

// ---- Copy

void QuickCopyFlow::setPhase(QuickCopyPhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit changed();
}

// A first Return that ends in a warning leaves the phase flagged; the next one then redacts before
// copying.
void QuickCopyFlow::submit()
{
    if (phase_ == QuickCopyPhase::flagged)
        redactAndCopy(true);
    else
        commit(true);
}

bool QuickCopyFlow::stillOn(const std::string& id) const
{
    const ConversationSearch::Hit* hit = highlighted();
    return showing_ && hit != nullptr && hit->conversation.id == id && model_.selectedID() == id;
}

// Called from inside a queue turn, which it gives back once the step is done. The highlighted
// conversation is noted before the wait, so moving the highlight or the selection meanwhile drops
// the copy. If the showing ended, the turn was already released with it.
void QuickCopyFlow::afterSettling(std::function<void()> step)
{
    const ConversationSearch::Hit* hit = highlighted();
    if (hit == nullptr) {
        setPhase(QuickCopyPhase::idle);
        release();
        return;
    }
    tasks_.push_back(model_.settle(settleTimeout, [this, session = session_, id = hit->conversation.id,
                                                   step = std::move(step)] {
        if (session != session_ || !showing_)
            return;
        if (!stillOn(id))
            setPhase(QuickCopyPhase::idle);
        else
            step();
        release();
    }));
}

bool QuickCopyFlow::copyNow()
{
    // On failure the phase leaves working, so that another try is possible, and callers must not
    // go on to show the decision as a success.
    if (model_.copyPayload())
        return true;
    setPhase(QuickCopyPhase::idle);
    if (hooks_.announce && model_.exportNotice())
        hooks_.announce(*model_.exportNotice());
    return false;
}

void QuickCopyFlow::commit(bool keyboard)
{
    const ConversationSearch::Hit* hit = highlighted();
    // The working phase ignores a second request while the first is queued or settling.
    if (!showing_ || hit == nullptr || phase_ == QuickCopyPhase::working)
        return;
    followTask_.cancel();
    setPhase(QuickCopyPhase::working);
    queued([this, keyboard] {
        // The highlight may have moved while the copy waited in the queue, so it is read again. A
        // pending follow is cancelled, since it would select later and set the phase back to idle.
        const ConversationSearch::Hit* current = highlighted();
        if (current != nullptr && model_.selectedID() != current->conversation.id) {
            followTask_.cancel();
            model_.select(current->conversation.id);
        }
        afterSettling([this, keyboard] {
        const OutputGate::Decision decision =
            model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), false);
            if (decision.kind == OutputGate::Decision::Kind::proceed && !copyNow())
                return;
            show(decision, keyboard);
        });
    });
}

void QuickCopyFlow::redactAndCopy(bool keyboard)
{
    if (!showing_ || phase_ == QuickCopyPhase::working)
        return;
    setPhase(QuickCopyPhase::working);
    queued([this, keyboard] {
        // Redaction comes before the wait, so the gate judges the model as it settled afterwards.
        model_.redactAllDetected();
        afterSettling([this, keyboard] {
            const OutputGate::Decision decision =
                model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), false);
            if (decision.kind == OutputGate::Decision::Kind::warn) {
                // What is left flagged is in the prompt: the main window's own copy shows its warning.
                setPhase(QuickCopyPhase::idle);
                openMain(false);
                model_.perform(PendingExport::copy(), false);
                return;
            }
            if (decision.kind == OutputGate::Decision::Kind::proceed && !copyNow())
                return;
            show(decision, keyboard);
        });
    });
}

void QuickCopyFlow::copyAnyway(bool keyboard)
{
    // There is no settling here, so the highlighted conversation must already be the model's
    // selected one; otherwise another one's text would be copied.
    if (!showing_ || !ready() || phase_ == QuickCopyPhase::working)
        return;
    // No waiting of its own: only another copy still running makes it wait.
    if (copies_->busy())
        setPhase(QuickCopyPhase::working);
    queued([this, keyboard] {
        // A copy run from elsewhere in the meantime may have moved the model on.
        if (!ready()) {
            setPhase(QuickCopyPhase::idle);
            return release();
        }
        const OutputGate::Decision decision =
            model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), true);
        // The copy runs only on proceed, and a failed one is not shown; any other decision goes to
        // `show()` without copying.
        if (decision.kind != OutputGate::Decision::Kind::proceed || copyNow())
            show(decision, keyboard);
        release();
    });
}

void QuickCopyFlow::show(const OutputGate::Decision& decision, bool keyboard)
{
    const auto announce = [this](const std::string& text) {
        if (hooks_.announce)
            hooks_.announce(text);
    };
    switch (decision.kind) {
    case OutputGate::Decision::Kind::warn:
        // The phase is set first because the footer inputs below read it.
        setPhase(QuickCopyPhase::flagged);
        announce(QuickCopyFooter::Inputs::of(model_, phase_, ready()).foundSentence.value_or(QuickCopyFooter::sensitiveFound));
        return;
    case OutputGate::Decision::Kind::blocked:
        setPhase(QuickCopyPhase::idle);
        openMain(false);
        return;
    case OutputGate::Decision::Kind::notReady:
        setPhase(QuickCopyPhase::notReady);
        announce(QuickCopyFooter::stillPreparing);
        return;
    case OutputGate::Decision::Kind::proceed:
        // A mouse copy plays its drop for 380 ms before it lands, and the panel closes 1100 ms
        // after landing, 1480 ms in all. Keyboard copies and reduced motion land at once.
        if (!keyboard && !(hooks_.reduceMotion && hooks_.reduceMotion())) {
            ++drops_;
            emit dropped();
            later(landPause, [this] { land(); });
        } else {
            land();
        }
        return;
    }
}

void QuickCopyFlow::land()
{
    // The model's copy has already sounded the drip; there is no haptic engine here.
    setPhase(QuickCopyPhase::copied);
    later(closePause, [this] {
        if (hooks_.close)
            hooks_.close();
    });
}

// ---- Choices and hand-offs

void QuickCopyFlow::choosePreset(DatePreset preset)
{
    if (model_.preset() == preset)
        return;
    model_.setPreset(preset);
    model_.rememberPlace();
    model_.recompute();
}

void QuickCopyFlow::chooseTarget(size_t index)
{
    const std::vector<ContextTarget>& targets = model_.catalog().targets;
    if (index < targets.size())
        model_.chooseTarget(targets[index]);
}

void QuickCopyFlow::openMain(bool showTimeline)
{
    if (hooks_.openMain)
        hooks_.openMain(showTimeline);
}

// Uses the model's scheduler directly, as a step started through `later()` would be dropped once
// the showing is over.
void QuickCopyFlow::composeInMain(std::function<void()> action)
{
    openMain(false);
    // The hand-off ended the showing; the composer opens over the main window all the same.
    model_.scheduler().schedule(composerPause, [self = QPointer<QuickCopyFlow>(this), action = std::move(action)] {
        if (self && action)
            action();
    });
}

void QuickCopyFlow::managePrompts()
{
    openMain(false);
    model_.setSettingsRequest(SettingsTab::prompts);
}

}  // namespace ostrel
