#include "app/page/FindScan.h"

#include "app/model/AppModel.h"
#include "app/page/FindSession.h"
#include "app/platform/Pools.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <string>

namespace ostrel {

FindScan::Runner FindScan::Runner::pooled(Pools& pools)
{
    return {
        [&pools](std::function<void()> job) { pools.run(Pools::Priority::userInitiated, std::move(job)); },
        [&pools](std::function<void()> apply) { pools.post(QCoreApplication::instance(), std::move(apply)); },
    };
}

std::string FindScan::positionText(size_t index, size_t count)
{
    return std::to_string(index + 1) + " of " + std::to_string(count);
}

std::string FindScan::lineOf(U16View text, TextRange match)
{
    if (match.location < 0 || static_cast<size_t>(match.location) >= text.size())
        return {};
    const auto at = static_cast<size_t>(match.location);
    const size_t breakBefore = at == 0 ? U16View::npos : text.find_last_of(u"\n", at - 1);
    size_t start = breakBefore == U16View::npos ? 0 : breakBefore + 1;
    size_t end = std::min(text.find(u'\n', at), text.size());
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return toUtf8(text.substr(start, end - start));
}

std::string FindScan::spokenMatch(size_t index, size_t count, U16View text, TextRange match)
{
    std::string said = positionText(index, count);
    if (const std::string line = lineOf(text, match); !line.empty())
        said += ", " + line;
    return said;
}

FindScan::FindScan(AppModel& model, FindSession& session, Services services, QObject* parent)
    : QObject(parent), model_(model), session_(session), services_(std::move(services))
{
    connect(&session_, &FindSession::queryChanged, this, [this] {
        emit changed();
        recomputeMatches(true);
    });
    connect(&session_, &FindSession::searchRequestChanged, this, [this] { recomputeMatches(false); });
    connect(&session_, &FindSession::focusRequestChanged, this, &FindScan::focusRequested);
    connect(&session_, &FindSession::stepRequestChanged, this, [this] {
        if (matches_.empty())
            recomputeMatches(false);
        else
            step(session_.stepForward());
    });
    connect(&model_, &AppModel::renderEpochChanged, this, [this] {
        if (!applyPendingFind())
            clearSearch();
    });
}

FindScan::~FindScan()
{
    cancelScan();
}

std::string FindScan::matchCounter() const
{
    if (session_.query().empty())
        return {};
    if (matches_.empty() || !matchIndex_)
        return noMatches;
    return positionText(*matchIndex_, matches_.size());
}

void FindScan::shown()
{
    if (session_.wantsKeyboard())
        emit focusRequested();
    if (applyPendingFind() || session_.query().empty())
        return;
    // The bar opened again over the last query: its field is heard with that query, and what
    // the user does next (another word typed over it, a step) is what is spoken.
    quietQuery_ = session_.query();
    recomputeMatches(false);
}

bool FindScan::applyPendingFind()
{
    // A conversation opened with a find seed has no render result yet: the seed waits for
    // the render, whose new epoch applies it, instead of being searched in no text and then
    // cleared by that render.
    if (model_.pendingFind() && !model_.renderedResult())
        return false;
    const std::optional<std::string> pending = model_.consumePendingFind();
    if (!pending || pending->empty())
        return false;
    // The seed comes with a row the user rests on elsewhere (a message hit in the sidebar):
    // its result is shown but not spoken over what the user is hearing there.
    quietQuery_ = *pending;
    if (session_.query() != *pending)
        session_.setQuery(*pending);  // the change of the query scans after the pause
    else
        recomputeMatches(false);
    return true;
}

void FindScan::cancelScan()
{
    pause_.cancel();
    if (stop_)
        stop_->request_stop();
    stop_.reset();
    ++generation_;
}

void FindScan::recomputeMatches(bool afterPause)
{
    std::string query = session_.query();
    const std::optional<int64_t> anchor = session_.anchor();
    session_.setAnchor(std::nullopt);  // used once, by this scan, however it ends
    cancelScan();
    if (query.empty()) {
        const bool had = !matches_.empty() || matchIndex_;
        matches_.clear();
        matchIndex_.reset();
        if (had)
            emit changed();
        return;
    }
    const int epoch = model_.renderEpoch();
    const uint64_t generation = generation_;
    stop_ = std::make_shared<std::stop_source>();
    if (!afterPause) {
        search(generation, std::move(query), anchor, epoch);
        return;
    }
    pause_ = services_.scheduler.schedule(pause, [this, self = QPointer<FindScan>(this), generation,
                                                  query = std::move(query), anchor, epoch]() mutable {
        if (self && generation == generation_)
            search(generation, std::move(query), anchor, epoch);
    });
}

void FindScan::search(uint64_t generation, std::string query, std::optional<int64_t> anchor, int epoch)
{
    // The search shares the render result, which nothing changes, instead of copying its text.
    std::shared_ptr<const Transcript::RenderResult> result = model_.renderedResult();
    auto job = [result = std::move(result), needle = toUtf16(query), stop = stop_->get_token(),
                toMain = services_.runner.toMain, self = QPointer<FindScan>(this), generation,
                query = std::move(query), anchor, epoch]() mutable {
        std::vector<TextRange> found = ranges(needle, result ? U16View(result->text()) : U16View(), stop);
        result.reset();
        toMain([self, generation, query = std::move(query), anchor, epoch, found = std::move(found)]() mutable {
            if (self)
                self->finish(generation, query, anchor, epoch, std::move(found));
        });
    };
    services_.runner.background(std::move(job));
}

void FindScan::finish(uint64_t generation, const std::string& query, std::optional<int64_t> anchor, int epoch,
                      std::vector<TextRange> found)
{
    if (generation != generation_)
        return;
    stop_.reset();
    if (session_.query() != query || model_.renderEpoch() != epoch)
        return;
    const bool quiet = quietQuery_ && *quietQuery_ == query;
    quietQuery_.reset();
    matches_ = std::move(found);
    if (matches_.empty()) {
        matchIndex_.reset();
        emit changed();
        if (!quiet)
            announce(noMatches);
        return;
    }
    size_t current = 0;
    if (anchor) {
        const auto at = std::lower_bound(matches_.begin(), matches_.end(), *anchor,
                                         [](const TextRange& match, int64_t position) { return match.location < position; });
        if (at != matches_.end())
            current = static_cast<size_t>(at - matches_.begin());
    }
    matchIndex_ = current;
    emit changed();
    // A match that begins exactly at the anchor (the selection it was seeded from) is on
    // screen already: the transcript stays where it is.
    if (!anchor || matches_[current].location != *anchor)
        model_.navigate(matches_[current]);
    if (!quiet)
        announceCurrent();
}

void FindScan::step(bool forward)
{
    if (matches_.empty())
        return;
    const size_t count = matches_.size();
    const size_t current = matchIndex_.value_or(0);
    const size_t next = forward ? (current + 1) % count : (current + count - 1) % count;
    matchIndex_ = next;
    emit changed();
    model_.navigate(matches_[next]);
    announceCurrent();
}

void FindScan::clearSearch()
{
    cancelScan();
    session_.setQuery({});
    const bool had = !matches_.empty() || matchIndex_;
    matches_.clear();
    matchIndex_.reset();
    if (had)
        emit changed();
}

void FindScan::announceCurrent() const
{
    if (!matchIndex_ || *matchIndex_ >= matches_.size())
        return;
    const std::shared_ptr<const Transcript::RenderResult> result = model_.renderedResult();
    announce(spokenMatch(*matchIndex_, matches_.size(), result ? U16View(result->text()) : U16View(),
                         matches_[*matchIndex_]));
}

void FindScan::announce(const std::string& text) const
{
    if (services_.announce)
        services_.announce(text);
}

}  // namespace ostrel
