/*
 * Keeps one process-wide question in a function-local static; each call to available() runs it
 * anew, and without one answers true.
 */
#include "app/quickcopy/QuickCopyTray.h"

#include <utility>

namespace ostrel {
namespace {

std::function<bool()>& trayQuestion()
{
    static std::function<bool()> asked;
    return asked;
}

}  // namespace

bool QuickCopyTray::available()
{
    const std::function<bool()>& asked = trayQuestion();
    return !asked || asked();
}

void QuickCopyTray::setSource(std::function<bool()> source)
{
    trayQuestion() = std::move(source);
}

}  // namespace ostrel
