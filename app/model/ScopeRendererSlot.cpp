#include "app/model/ScopeRendererSlot.h"

namespace ostrel {

ScopeRendererSlot::ScopeRendererSlot(std::shared_ptr<const std::vector<MessageRecord>> records)
    : records_(std::move(records))
{
}

std::shared_ptr<Export::ScopeRenderer> ScopeRendererSlot::renderer(const Facts& facts)
{
    const std::lock_guard lock(mutex_);
    if (renderer_ && facts_ == facts)
        return renderer_;
    // A replaced renderer is left to the renders that still hold it; they end on their own.
    renderer_ = std::make_shared<Export::ScopeRenderer>(*records_, facts.number, facts.group, facts.events,
                                                        facts.skipped, facts.noteToSelf);
    facts_ = facts;
    if (cancelled_)
        renderer_->cancel();
    return renderer_;
}

void ScopeRendererSlot::cancel()
{
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (renderer_)
        renderer_->cancel();
}

}  // namespace ostrel
