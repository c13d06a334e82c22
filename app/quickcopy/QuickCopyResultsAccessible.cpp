/*
 * Presents the painted rows to screen readers as children of a list, though no widgets stand
 * behind them. Qt calls the factory for a QuickCopyResults and gets the list interface, which
 * hands out row interfaces registered and kept by the widget. Each row holds only the widget and
 * an index, and asks the widget for its name, place and state on each query. Actions return the
 * same way, through highlightRow() and copyRow(). With no rows, the list falls back to the
 * ordinary widget children.
 */
#include "app/quickcopy/QuickCopyResultsAccessible.h"

#include "app/quickcopy/QuickCopyResults.h"

#include <QPointer>
#include <QWindow>

namespace ostrel {

namespace {

// One row as a leaf of the tree. It stands for a position, not a conversation, so the list
// discards its rows when the conversations change. The guarded pointer turns null once the widget
// is gone, which isValid() reports.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(QuickCopyResults* list, int index) : list_(list), index_(index) {}

    bool isValid() const override { return list_ && index_ < list_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // The handle is null until the window has a native counterpart.
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return list_->rowName(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Readers expect screen coordinates, so the row's rectangle, rounded outwards to whole
        // pixels, is moved from the list's own.
        const QRect local = list_->rowRect(index_).toAlignedRect();
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        // Returns before the lines below, which use the list without testing it again.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selected = list_->highlightedRow() == index_;
        // The keyboard types into the search field while the arrows move the highlight: for
        // readers the highlighted row holds the focus whenever the panel has the keyboard.
        state.focused = state.selected && list_->isActiveWindow();
        state.invisible = !list_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the action base matters: with two base classes its address can differ from
        // that of the object, and a void pointer cannot correct that later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return {pressAction(), QString::fromLatin1(QuickCopyResultsAccessible::copyAction)};
    }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name == pressAction())
            return QStringLiteral("Highlights the conversation");
        // Any name but the press action gets this description.
        return QStringLiteral("Copies the conversation");
    }
    void doAction(const QString& name) override
    {
        // A reader may still hold a row the list no longer has; its actions then do nothing.
        // Unknown action names are ignored as well.
        if (!isValid())
            return;
        if (name == pressAction())
            list_->highlightRow(index_);
        else if (name == QLatin1String(QuickCopyResultsAccessible::copyAction))
            list_->copyRow(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return index_; }

private:
    QPointer<QuickCopyResults> list_;
    int index_;
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Must equal the class name with its namespace, as the meta-object reports it; renaming the
    // class means changing this string. Null for other classes leaves them to other factories.
    if (className == QLatin1String("ostrel::QuickCopyResults"))
        if (auto* list = qobject_cast<QuickCopyResults*>(object))
            return new QuickCopyResultsAccessible(list);
    return nullptr;
}

}  // namespace

QuickCopyResultsAccessible::QuickCopyResultsAccessible(QuickCopyResults* list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

void QuickCopyResultsAccessible::install()
{
    // The static's initialiser runs once per process, however many lists are made.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

QuickCopyResults* QuickCopyResultsAccessible::list() const
{
    // The cast holds because the constructor accepts nothing but a QuickCopyResults.
    return static_cast<QuickCopyResults*>(widget());
}

// With rows the list's children are its rows; without, its sentence and link.
int QuickCopyResultsAccessible::childCount() const
{
    const int rows = list()->rowCount();
    return rows > 0 ? rows : QAccessibleWidget::childCount();
}

QAccessibleInterface* QuickCopyResultsAccessible::child(int index) const
{
    const int rows = list()->rowCount();
    if (rows == 0)
        return QAccessibleWidget::child(index);
    // The range is checked here because rowInterface() does not check it.
    if (index < 0 || index >= rows)
        return nullptr;
    return QAccessible::accessibleInterface(list()->rowInterface(index));
}

int QuickCopyResultsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int rows = list()->rowCount();
    if (rows == 0)
        return QAccessibleWidget::indexOfChild(child);
    for (int index = 0; index < rows; ++index)
        if (QAccessible::accessibleInterface(list()->rowInterface(index)) == child)
            return index;
    return -1;
}

QAccessibleInterface* QuickCopyResultsAccessible::focusChild() const
{
    const int highlighted = list()->highlightedRow();
    // The same condition as a row's focused state, so list and row agree on where the focus is.
    if (highlighted < 0 || highlighted >= list()->rowCount() || !list()->isActiveWindow())
        return nullptr;
    return child(highlighted);
}

QAccessibleInterface* QuickCopyResultsAccessible::childAt(int x, int y) const
{
    const int rows = list()->rowCount();
    if (rows == 0)
        return QAccessibleWidget::childAt(x, y);
    // The point arrives in screen coordinates, while rowRect() uses the list's. Points between
    // rows give null.
    const QPoint local = list()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < rows; ++index)
        if (list()->rowRect(index).contains(local))
            return child(index);
    return nullptr;
}

QAccessibleInterface* QuickCopyResultsAccessible::makeRow(QuickCopyResults* list, int index)
{
    // The caller has to register the new row, which hands its ownership to QAccessible;
    // rowInterface() does so and keeps the id for deleting it.
    return new RowAccessible(list, index);
}

}  // namespace ostrel
