/*
 * Turns the three results of a database probe into flags and signals. Pages register by address:
 * the first one starts a chain in which each test schedules the next, and the last one to leave
 * ends it. A denied result goes to the shared DatabaseAccess flag, whose change signal is passed
 * on as this object's own, while the grant and "not yet" are kept here.
 */
#include "app/setup/FullDiskAccess.h"

#include "app/model/DatabaseAccess.h"

namespace ostrel {

FullDiskAccess::FullDiskAccess(Scheduler& scheduler, DatabaseAccess& needed, Probe probe, QObject* parent)
    : QObject(parent), scheduler_(scheduler), needed_(needed), probe_(std::move(probe))
{
    if (!probe_)
        probe_ = [] { return MessagesAccess::probeChatDB(); };
    connect(&needed_, &DatabaseAccess::neededChanged, this, &FullDiskAccess::neededChanged);
}

FullDiskAccess::~FullDiskAccess()
{
    pollTimer_.cancel();
    notYetTimer_.cancel();
}

bool FullDiskAccess::needed() const
{
    return needed_.needed();
}

void FullDiskAccess::markNeeded()
{
    needed_.setNeeded(true);
}

void FullDiskAccess::start()
{
    // After a grant polling_ is still set, so reset() alone does not let start() test again;
    // cancelPolling() has to come first.
    if (polling_ || granted_)
        return;
    // Set before the first test, which runs at once: a slot on grantedChanged may call
    // cancelPolling(), and setting the flag afterwards would undo that.
    polling_ = true;
    pollOnce();
}

void FullDiskAccess::cancelPolling()
{
    pollTimer_.cancel();
    pollTimer_ = {};
    polling_ = false;
}

void FullDiskAccess::pageAppeared(const void* page)
{
    pages_.insert(page);
    start();
}

void FullDiskAccess::pageGone(const void* page)
{
    // An address that is not registered erases nothing, so a page reported gone twice cannot stop
    // a poll another page needs.
    if (pages_.erase(page) == 0 || !pages_.empty())
        return;
    cancelPolling();
}

void FullDiskAccess::pollOnce()
{
    switch (probe_()) {
    case MessagesAccess::AccessProbe::ok:
        // The poll stays held after a grant: only the page's going away clears it.
        setGranted(true);
        return;
    case MessagesAccess::AccessProbe::noDatabase:
        break;
    case MessagesAccess::AccessProbe::denied:
        needed_.setNeeded(true);
        break;
    }
    pollTimer_ = scheduler_.schedule(pollInterval, [this] { pollOnce(); });
}

void FullDiskAccess::checkNow()
{
    const MessagesAccess::AccessProbe probe = probe_();
    if (probe == MessagesAccess::AccessProbe::ok) {
        setGranted(true);
        return;
    }
    if (probe == MessagesAccess::AccessProbe::denied)
        needed_.setNeeded(true);
    setNotYet(true);
    // Without this the earlier timer would end the newer notice: failures at 0 s and 2 s show it
    // until 4.4 s, not 2.4 s.
    notYetTimer_.cancel();
    notYetTimer_ = scheduler_.schedule(notYetDuration, [this] { setNotYet(false); });
}

void FullDiskAccess::reset()
{
    setGranted(false);
    setNotYet(false);
}

void FullDiskAccess::setGranted(bool granted)
{
    if (granted_ == granted)
        return;
    granted_ = granted;
    emit grantedChanged();
}

void FullDiskAccess::setNotYet(bool notYet)
{
    if (notYet_ == notYet)
        return;
    notYet_ = notYet;
    emit notYetChanged();
}

}  // namespace ostrel
