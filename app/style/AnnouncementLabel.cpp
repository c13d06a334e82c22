#include "app/style/AnnouncementLabel.h"

#include "app/style/KitAccessibility.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

namespace ostrel {

namespace {

// Whether what the label speaks for (its page, or its window) is on screen.
bool holderShown(const QWidget& label)
{
    const QWidget* holder = label.parentWidget() != nullptr ? label.parentWidget() : label.window();
    return holder->isVisible();
}

// Hidden with its page or window, the label goes off screen for good: their next showing does
// not bring the last text back to screen readers.
class GoesWithWindow final : public QObject {
public:
    explicit GoesWithWindow(QLabel& label) : QObject(&label), label_(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &label_ && event->type() == QEvent::Hide && !label_.isHidden())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!holderShown(label_))
                        label_.setVisible(false);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QLabel& label_;
};

}  // namespace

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
    installEventFilter(new GoesWithWindow(*this));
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
    // A window or page off screen is not where the user is: said now, the text would be heard
    // when it next shows, out of its time.
    if (!holderShown(*this)) {
        waiting_.clear();
        setVisible(false);
        return;
    }
    // Readers speak a notification as it starts showing; one already showing says nothing
    // new when its text changes.
    setVisible(false);
    setText(waiting_);
    setVisible(true);
}

}  // namespace ostrel
