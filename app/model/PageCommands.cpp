/*
 * Orders the commands that wait for a page. Outside a run they join the end. Between take() and
 * ran(), an insertion index places new commands ahead of the older ones, in the order they were
 * given.
 */
#include "app/model/PageCommands.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ostrel {

void PageCommands::add(Command command)
{
    if (!continuing_) {
        waiting_.push_back(std::move(command));
        return;
    }
    const std::size_t at = std::min(*continuing_, waiting_.size());
    waiting_.insert(waiting_.begin() + static_cast<std::ptrdiff_t>(at), std::move(command));
    // With B and C waiting, a running command that adds X then Y leaves X, Y, B, C.
    continuing_ = at + 1;
}

void PageCommands::addOutput(Command command)
{
    const auto earlier = std::find_if(waiting_.begin(), waiting_.end(), [](const Command& each) { return each.output; });
    if (earlier != waiting_.end()) {
        const auto at = static_cast<std::size_t>(std::distance(waiting_.begin(), earlier));
        waiting_.erase(earlier);
        // Erasing an entry before the insertion point shifts the rest down by one, so the index
        // follows; otherwise the new command would land one place too late.
        if (continuing_ && at < *continuing_)
            --*continuing_;
    }
    add(std::move(command));
}

bool PageCommands::holdsCommand() const
{
    return std::any_of(waiting_.begin(), waiting_.end(), [](const Command& each) { return !each.output; });
}

std::optional<QueuedExport> PageCommands::waitingOutput() const
{
    for (const Command& each : waiting_)
        if (each.output)
            return QueuedExport{*each.output, each.id, each.keyboard};
    return std::nullopt;
}

PageCommands::Command PageCommands::take()
{
    // The queue must not be empty here; callers check empty() or next() first.
    Command taken = std::move(waiting_.front());
    waiting_.pop_front();
    continuing_ = 0;
    return taken;
}

}  // namespace ostrel
