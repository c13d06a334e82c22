#include "app/style/KitAccessibility.h"

#include "app/style/AnnouncementLabel.h"

#include "app/style/KeyCap.h"
#include "app/style/MenuItemAccessible.h"
#include "app/style/PopupFocusReturn.h"
#include "app/style/SectionLabel.h"
#include "app/style/SegmentButton.h"
#include "app/style/SpokenChangeGate.h"
#include "app/style/VisibilityNotices.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace ostrel {

namespace {

// Present in the tree (Qt has no way to leave a widget out) but invisible and nameless,
// which screen readers skip.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.invisible = true;
        result.focusable = false;
        return result;
    }
};

class SpokenKeyCap : public QAccessibleWidget {
public:
    explicit SpokenKeyCap(KeyCap* cap) : QAccessibleWidget(cap, QAccessible::StaticText), cap_(cap) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? cap_->spoken().value_or(QString()) : QString();
    }

private:
    KeyCap* cap_;
};

class Heading : public QAccessibleWidget {
public:
    explicit Heading(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading), label_(label) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        if (label_->property(headingProperty).toBool() && !label_->accessibleName().isEmpty())
            return label_->accessibleName();
        return label_->text();
    }

    static constexpr const char* headingProperty = "ostrelHeading";

private:
    QLabel* label_;
};

// Spoken as it starts showing, by its text.
class Announcement : public QAccessibleWidget {
public:
    explicit Announcement(AnnouncementLabel* label) : QAccessibleWidget(label, QAccessible::Notification), label_(label) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? label_->text() : QString();
    }

private:
    AnnouncementLabel* label_;
};

// A sheet laid over a window: a dialog that keeps the keyboard while it is up.
class ModalSheet : public QAccessibleWidget {
public:
    explicit ModalSheet(QWidget* sheet) : QAccessibleWidget(sheet, QAccessible::Dialog) {}

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.modal = true;
        return result;
    }

    static constexpr const char* dialogProperty = "ostrelDialog";
};

// A segment is one choice of a group: a radio button, checked while it is the selection,
// which screen readers speak as chosen.
class Segment : public QAccessibleWidget {
public:
    explicit Segment(SegmentButton* button) : QAccessibleWidget(button, QAccessible::RadioButton), button_(button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button_->accessibleName().isEmpty() ? button_->text() : button_->accessibleName();
        if (kind == QAccessible::Description)
            return button_->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = button_->isSelectedSegment();
        result.pressed = button_->isDown();
        return result;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button_->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    SegmentButton* button_;
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    // Decorations, among them the page's edge fades and the blank sheet over a page being
    // copied, which live further up but are drawn the same way.
    static const QLatin1String hidden[] = {QLatin1String("ostrel::PaperGrain"), QLatin1String("ostrel::ProviderMark"),
                                           QLatin1String("ostrel::EdgeFade"), QLatin1String("ostrel::DrainVeil")};
    if (std::find(std::begin(hidden), std::end(hidden), className) != std::end(hidden))
        return new HiddenAccessible(widget);
    if (className == QLatin1String("ostrel::KeyCap")) {
        auto* cap = static_cast<KeyCap*>(widget);
        if (cap->spoken())
            return new SpokenKeyCap(cap);
        return new HiddenAccessible(widget);
    }
    if (className == QLatin1String("ostrel::AnnouncementLabel"))
        return new Announcement(static_cast<AnnouncementLabel*>(widget));
    if (className == QLatin1String("ostrel::SegmentButton"))
        return new Segment(static_cast<SegmentButton*>(widget));
    // The row of segments is the group its choices belong to, named as the caller names it.
    if (className == QLatin1String("ostrel::Segments"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (className == QLatin1String("ostrel::SectionLabel") || className == QLatin1String("ostrel::HeadingLabel"))
        return new Heading(static_cast<QLabel*>(widget));
    if (widget->property(ModalSheet::dialogProperty).toBool())
        return new ModalSheet(widget);
    // Pages stacked one over another (a tab widget's, the Help window's) are one group for
    // readers: Qt gives them the role of a layered pane, which Orca names each time the
    // keyboard enters a page.
    if (className == QLatin1String("QStackedWidget"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // A plain frame inside a window only groups what it holds (Qt would give it the role of a
    // window's frame); a horizontal or vertical line is a separator.
    if (className == QLatin1String("QFrame") && !widget->isWindow()) {
        const QFrame::Shape shape = static_cast<QFrame*>(widget)->frameShape();
        return new QAccessibleWidget(widget, shape == QFrame::HLine || shape == QFrame::VLine ? QAccessible::Separator
                                                                                                 : QAccessible::Grouping);
    }
    // Asked first with the most derived class's name, so a marked label of any kind is met here.
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->property(Heading::headingProperty).toBool())
        return new Heading(label);
    return nullptr;
}

}  // namespace

void setSpokenName(QWidget& widget, const QString& name)
{
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
}

void setSpokenDescription(QWidget& widget, const QString& description)
{
    if (widget.accessibleDescription() != description)
        widget.setAccessibleDescription(description);
}

void nameClearButton(QLineEdit& field)
{
    // The button is made by the field for its clear action, whose text is the button's name.
    if (auto* clear = field.findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        clear != nullptr && clear->text().isEmpty())
        clear->setText(QStringLiteral("Clear search"));
}

void renewAccessible(QObject* object)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void markAsHeading(QLabel* label)
{
    installKitAccessibility();
    label->setProperty(Heading::headingProperty, true);
    renewAccessible(label);
}

void markAsDialog(QWidget* sheet)
{
    installKitAccessibility();
    sheet->setProperty(ModalSheet::dialogProperty, true);
    renewAccessible(sheet);
}

void installAccessibleFactory(AccessibleFactory factory)
{
    // Widgets are made on the GUI thread only.
    static std::unordered_set<AccessibleFactory> installed;
    if (installed.insert(factory).second)
        QAccessible::installFactory(factory);
}

void installKitAccessibility()
{
    installAccessibleFactory(kitFactory);
    installAccessibleFactory(menuItemAccessible);
    // Asked until the application exists, which the first widgets may come before.
    VisibilityNotices::install();
    SpokenChangeGate::install();
    PopupFocusReturn::install();
}

}  // namespace ostrel
