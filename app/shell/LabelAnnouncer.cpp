#include "app/shell/LabelAnnouncer.h"

#include <QApplication>
#include <QWidget>

namespace ostrel {

void LabelAnnouncer::announce(const std::string& text)
{
    // Spoken from the window the user is in when it has a place of its own to speak from
    // (Quick Copy's panel over another application, with the main window hidden or behind).
    AnnouncementLabel* speaker = label_;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && (!label_ || active != label_->window()))
        if (auto* own = active->findChild<AnnouncementLabel*>())
            speaker = own;
    // Nor from a window off screen (the main window hidden while Quick Copy or a command
    // copies): nobody is there to hear it, and said later it would be out of its time.
    if (speaker != nullptr && speaker->window()->isVisible() && !speaker->window()->isMinimized() &&
        (speaker->parentWidget() == nullptr || speaker->parentWidget()->isVisible()))
        speaker->say(QString::fromStdString(text));
}

}  // namespace ostrel
