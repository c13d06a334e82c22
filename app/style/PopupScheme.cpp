#include "app/style/PopupScheme.h"

#include "app/style/ColorScheme.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostrel::PopupScheme {

namespace {

class Follower final : public QObject {
public:
    explicit Follower(QWidget& popup) : QObject(&popup), popup_(popup) { popup.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &popup_ && event->type() == QEvent::Show && popup_.isWindow() && popup_.parentWidget() != nullptr) {
            QWidget* from = popup_.parentWidget()->window();
            if (from != &popup_ && from != opener_) {
                if (opener_)
                    opener_->removeEventFilter(this);
                opener_ = from;
                from->installEventFilter(this);
            }
            take();
        } else if (watched == opener_ && popup_.isVisible() &&
                   (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
            take();
        }
        return false;
    }

private:
    void take()
    {
        if (!opener_ || opener_ == &popup_)
            return;
        setWindowColorScheme(&popup_, windowColorScheme(opener_));
        popup_.setPalette(opener_->palette());
        popup_.update();
        for (QWidget* inside : popup_.findChildren<QWidget*>())
            inside->update();
    }

    QWidget& popup_;
    QPointer<QWidget> opener_;
};

}  // namespace

void followOpener(QWidget& popup)
{
    new Follower(popup);
}

}  // namespace ostrel::PopupScheme
