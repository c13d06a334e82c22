#include "app/style/KitField.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/ControlColors.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPalette>

namespace ostrel::KitField {

namespace {

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

void apply(QLineEdit& field)
{
    const ColorScheme scheme = colorSchemeOf(&field);
    const QString sheet =
        QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;background:%2;color:%3;padding:3px 6px;}"
                       "QLineEdit:focus{border:2px solid %4;padding:2px 5px;}")
            .arg(rgba(ControlColors::outline().resolved(scheme)), rgba(Color::panelBackground().resolved(scheme)),
                 rgba(Color::textPrimary().resolved(scheme)), rgba(ControlColors::accentOutline().resolved(scheme)));
    // Our own writes come back as style and palette changes: only a new scheme writes again.
    if (field.styleSheet() != sheet)
        field.setStyleSheet(sheet);
    QPalette colors = field.palette();
    colors.setColor(QPalette::PlaceholderText, Color::textSecondary().resolved(scheme));
    if (colors != field.palette())
        field.setPalette(colors);
}

// Applies the look again whenever the field's window may have changed its scheme: its palette
// changes with the scheme, and a field shown in another window takes that window's.
class Follower final : public QObject {
public:
    explicit Follower(QLineEdit& field) : QObject(&field), field_(field) { field.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &field_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::Show ||
                                   event->type() == QEvent::ParentChange))
            apply(field_);
        return false;
    }

private:
    QLineEdit& field_;
};

}  // namespace

void follow(QLineEdit& field)
{
    new Follower(field);
    apply(field);
}

}  // namespace ostrel::KitField
