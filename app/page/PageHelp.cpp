/*
 * Keeps one process-wide callback: setOpener stores it, and open passes it the topic or does
 * nothing while none is set.
 */
#include "app/page/PageHelp.h"

namespace ostrel::PageHelp {

namespace {

std::function<void(const QString&)>& opener()
{
    static std::function<void(const QString&)> instance;
    return instance;
}

}  // namespace

void setOpener(std::function<void(const QString& topic)> value)
{
    opener() = std::move(value);
}

void open(const QString& topic)
{
    if (opener())
        opener()(topic);
}

}  // namespace ostrel::PageHelp
