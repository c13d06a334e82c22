#include "app/style/AnnouncementLabel.h"

#include "app/style/KitAccessibility.h"

#include <QApplication>
#include <QTimer>

namespace ostrel {

AnnouncementLabel::AnnouncementLabel(QWidget* parent) : QLabel(parent), settling_(new QTimer(this))
{
    installKitAccessibility();
    // Off screen until there is something to say: a reader meets no stale text, and the
    // window's first showing speaks nothing.
    setVisible(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    settling_->setSingleShot(true);
    settling_->setInterval(settle);
    connect(settling_, &QTimer::timeout, this, &AnnouncementLabel::speakNow);
}

void AnnouncementLabel::say(const QString& text)
{
    waiting_ = text;
    settling_->start();
}

bool AnnouncementLabel::isWaiting() const
{
    return settling_->isActive();
}

void AnnouncementLabel::sayIn(const QWidget* widget, const QString& text)
{
    if (widget == nullptr)
        return;
    if (auto* label = widget->window()->findChild<AnnouncementLabel*>())
        label->say(text);
}

void AnnouncementLabel::speakNow()
{
    // A popup of another window still up (the prompt composer, a menu) sends its own burst
    // as it goes: the text waits until it has gone, and the window settles again.
    if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup != window()) {
        settling_->start();
        return;
    }
    // Readers speak a notification as it starts showing; one already showing says nothing
    // new when its text changes.
    setVisible(false);
    setText(waiting_);
    setVisible(true);
}

}  // namespace ostrel
