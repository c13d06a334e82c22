#include "app/style/PopupScheme.h"

#include "app/style/ColorScheme.h"

#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostrel::PopupScheme {

namespace {

class Follower final : public QObject {
public:
    explicit Follower(QWidget& popup) : QObject(&popup), popup_(popup)
    {
        popup.installEventFilter(this);
        // A menu fills its items as it is about to show, before its Show event: it takes the
        // scheme first, so that what it draws with the window's ink is drawn in the new one.
        if (auto* menu = qobject_cast<QMenu*>(&popup))
            connect(menu, &QMenu::aboutToShow, this, &Follower::opening);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &popup_ && event->type() == QEvent::Show) {
            opening();
        } else if (watched == opener_ && popup_.isVisible() &&
                   (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
            take();
        }
        return false;
    }

private:
    // Watches the window the popup opens from now (its parent may have moved) and takes its
    // scheme and palette.
    void opening()
    {
        if (!popup_.isWindow() || popup_.parentWidget() == nullptr)
            return;
        QWidget* from = popup_.parentWidget()->window();
        if (from != &popup_ && from != opener_) {
            if (opener_)
                opener_->removeEventFilter(this);
            opener_ = from;
            from->installEventFilter(this);
        }
        take();
    }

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
