/*
 * Gives a widget's text a colour that follows the scheme. A filter object, owned by the widget as
 * its QObject child, resolves the colour once on creation and again at each show and paint event.
 */
#include "app/prompts/PromptsTone.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ostrel {
namespace {

class ToneKeeper final : public QObject {
public:
    ToneKeeper(QWidget* widget, DynamicColor color, QPalette::ColorRole role)
        : QObject(widget), color_(std::move(color)), role_(role)
    {
        // A widget over a list's viewport would otherwise draw with the list's text role.
        widget->setForegroundRole(role);
        widget->installEventFilter(this);
        apply(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Show)
            apply(static_cast<QWidget*>(watched));
        // The event is only observed, so the widget still paints and shows itself.
        return false;
    }

private:
    void apply(QWidget* widget) const
    {
        const QColor wanted = color_.resolved(widget);
        // Setting a palette asks for another paint, which leads back here; stopping at an equal
        // colour ends that circle.
        if (widget->palette().color(role_) == wanted)
            return;
        QPalette colors = widget->palette();
        colors.setColor(role_, wanted);
        widget->setPalette(colors);
    }

    DynamicColor color_;
    QPalette::ColorRole role_;
};

}  // namespace

void keepTone(QWidget* widget, DynamicColor color, QPalette::ColorRole role)
{
    new ToneKeeper(widget, std::move(color), role);
}

}  // namespace ostrel
