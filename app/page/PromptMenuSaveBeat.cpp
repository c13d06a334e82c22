/*
 * Turns a save into a timed on/off state: show switches it on, speaks it and schedules the switch
 * back.
 */
#include "app/page/PromptMenuSaveBeat.h"

#include <QPointer>

namespace ostrel {

PromptMenuSaveBeat::PromptMenuSaveBeat(Scheduler& scheduler, std::function<void(const std::string&)> announce,
                                       QObject* parent)
    : QObject(parent), scheduler_(scheduler), announce_(std::move(announce))
{
}

PromptMenuSaveBeat::~PromptMenuSaveBeat()
{
    end_.cancel();
}

void PromptMenuSaveBeat::show()
{
    setSaved(true);
    if (announce_)
        announce_(announcement);
    // Dropping the pending end first lets a second save at 1.0 s keep the beat on until 2.2 s.
    end_.cancel();
    end_ = scheduler_.schedule(length, [self = QPointer<PromptMenuSaveBeat>(this)] {
        if (self)
            self->setSaved(false);
    });
}

void PromptMenuSaveBeat::setSaved(bool saved)
{
    if (saved == saved_)
        return;
    saved_ = saved;
    emit savedChanged();
}

}  // namespace ostrel
