#include "app/quickcopy/QuickCopyFlow.h"

#include "app/quickcopy/QuickCopyFooter.h"

#include "app/model/AppModel.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

QuickCopyFlow::QuickCopyFlow(AppModel& model, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), hooks_(std::move(hooks)), targetID_(model.target().id),
      conversationCount_(model.conversations().size())
{
    const auto refreshHits = [this] {
        if (!showing_)
            return;
        hits_ = search(debounced_);
        followHighlight();
        emit changed();
    };
    connect(&model_, &AppModel::isIndexingContentChanged, this, refreshHits);
    connect(&model_, &AppModel::conversationsChanged, this, [this, refreshHits] {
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
    ++session_;
    query_ = seed;
    debounced_ = seed;
    phase_ = QuickCopyPhase::idle;
    hits_ = search(seed);
    const auto open = std::find_if(hits_.begin(), hits_.end(), [this](const ConversationSearch::Hit& hit) {
        return model_.selectedID() == hit.conversation.id;
    });
    highlight_ = open == hits_.end() ? 0 : static_cast<int>(open - hits_.begin());
    followedID_.reset();
    followHighlight();
    emit changed();
}

void QuickCopyFlow::end()
{
    showing_ = false;
    cancelTasks();
}

void QuickCopyFlow::cancelTasks()
{
    searchTask_.cancel();
    followTask_.cancel();
    for (const Scheduler::Handle& task : tasks_)
        task.cancel();
    tasks_.clear();
    followedID_.reset();
}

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

std::vector<ConversationSearch::Hit> QuickCopyFlow::search(const std::string& query) const
{
    static const ConversationSearch::OrderedIndex none;
    const auto& index = model_.contentIndex();
    std::vector<ConversationSearch::Hit> found =
        ConversationSearch::run(query, model_.conversations(), index ? *index : none);
    if (found.size() > maxHits)
        found.resize(maxHits);
    return found;
}

void QuickCopyFlow::setQuery(const std::string& query)
{
    if (!showing_)
        return;
    query_ = query;
    searchTask_.cancel();
    const auto run = [this] {
        if (query_ == debounced_)
            return;
        debounced_ = query_;
        hits_ = search(query_);
        highlight_ = 0;
        followHighlight();
        emit changed();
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
    setHighlight(((highlight_ + step) % count + count) % count);
}

const ConversationSearch::Hit* QuickCopyFlow::highlighted() const
{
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
    if (followedID_ && key == *followedID_ && !followTask_.isCancelled())
        return;
    followTask_.cancel();
    followedID_ = key;
    if (!key || model_.selectedID() == *key)
        return;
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

void QuickCopyFlow::afterSettling(std::function<void()> step)
{
    const ConversationSearch::Hit* hit = highlighted();
    if (hit == nullptr) {
        setPhase(QuickCopyPhase::idle);
        return;
    }
    tasks_.push_back(model_.settle(settleTimeout, [this, session = session_, id = hit->conversation.id,
                                                   step = std::move(step)] {
        if (session != session_ || !showing_)
            return;
        if (!stillOn(id)) {
            setPhase(QuickCopyPhase::idle);
            return;
        }
        step();
    }));
}

bool QuickCopyFlow::copyNow()
{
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
    if (!showing_ || hit == nullptr || phase_ == QuickCopyPhase::working)
        return;
    if (model_.selectedID() != hit->conversation.id) {
        followTask_.cancel();
        model_.select(hit->conversation.id);
    }
    setPhase(QuickCopyPhase::working);
    afterSettling([this, keyboard] {
        const OutputGate::Decision decision =
            model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), false);
        if (decision.kind == OutputGate::Decision::Kind::proceed && !copyNow())
            return;
        show(decision, keyboard);
    });
}

void QuickCopyFlow::redactAndCopy(bool keyboard)
{
    if (!showing_ || phase_ == QuickCopyPhase::working)
        return;
    setPhase(QuickCopyPhase::working);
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
}

void QuickCopyFlow::copyAnyway(bool keyboard)
{
    if (!showing_ || !ready())
        return;
    const OutputGate::Decision decision =
        model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), true);
    if (decision.kind == OutputGate::Decision::Kind::proceed && !copyNow())
        return;
    show(decision, keyboard);
}

void QuickCopyFlow::show(const OutputGate::Decision& decision, bool keyboard)
{
    const auto announce = [this](const std::string& text) {
        if (hooks_.announce)
            hooks_.announce(text);
    };
    switch (decision.kind) {
    case OutputGate::Decision::Kind::warn:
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
        model_.setTarget(targets[index]);
}

void QuickCopyFlow::openMain(bool showTimeline)
{
    if (hooks_.openMain)
        hooks_.openMain(showTimeline);
}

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
