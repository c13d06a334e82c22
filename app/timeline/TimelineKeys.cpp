/*
 * Writes the tooltip texts around key names that Qt spells in the platform's own form; the trim
 * tooltip takes its keys from trimToFit, so both change together.
 */
#include "app/timeline/TimelineKeys.h"

namespace ostrel::TimelineKeys {

namespace {

std::string native(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText).toStdString();
}

}  // namespace

QKeySequence trimToFit()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T);
}

std::string trimTooltip(const std::string& targetLabel)
{
    return "Narrow the range so it fits " + targetLabel + " (" + native(trimToFit()) + ")";
}

std::string doneTooltip()
{
    return "Close the timeline (" + native(QKeySequence(Qt::Key_Escape)) + ")";
}

}  // namespace ostrel::TimelineKeys
