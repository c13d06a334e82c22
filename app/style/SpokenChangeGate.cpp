#include "app/style/SpokenChangeGate.h"

#include <QCoreApplication>

namespace ostrel {

namespace {

SpokenChangeGate* installed = nullptr;

// Hands a notice the gate let through to the platform's bridge.
void toBridge(QAccessibleEvent& event)
{
    // Qt has already applied a table's model change to the table's interface before it asked
    // the gate; handed on again it would be applied twice. This Qt's bridge to AT-SPI does
    // nothing with it.
    if (event.type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler gate = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(&event);
    QAccessible::installUpdateHandler(gate);
}

void throughGate(QAccessibleEvent* event)
{
    if (installed != nullptr)
        installed->take(*event);
    else
        toBridge(*event);
}

}  // namespace

SpokenChangeGate::SpokenChangeGate(Pass pass, QObject* parent) : QObject(parent), pass_(std::move(pass)) {}

void SpokenChangeGate::install()
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr || installed != nullptr)
        return;
    installed = new SpokenChangeGate(toBridge, application);
    QAccessible::installUpdateHandler(throughGate);
}

SpokenChangeGate::Texts& SpokenChangeGate::textsOf(QObject* object)
{
    const auto [at, added] = told_.try_emplace(object);
    if (added)
        connect(object, &QObject::destroyed, this, [this, object] { told_.erase(object); });
    return at->second;
}

void SpokenChangeGate::tell(QAccessibleInterface& accessible, QAccessible::Event kind, Told& told)
{
    const QString now = accessible.text(kind == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description);
    if (told.text == now)
        return;
    told.text = now;
    QAccessibleEvent change(accessible.object(), kind);
    pass_(change);
}

void SpokenChangeGate::take(QAccessibleEvent& event)
{
    const QAccessible::Event type = event.type();
    QObject* object = event.object();
    // Notices about a widget itself; those about the rows and cells of a view, and about
    // interfaces without an object, go through as they come.
    const bool ofWidget = object != nullptr && object->isWidgetType() && event.child() < 0;
    if (ofWidget && (type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged)) {
        QAccessibleInterface* accessible = event.accessibleInterface();
        if (accessible == nullptr || !accessible->isValid())
            return;
        Texts& texts = textsOf(object);
        Told& told = type == QAccessible::NameChanged ? texts.name : texts.description;
        if (accessible->state().invisible) {
            // Readers keep what they were told of a control, or read of it while it showed: they
            // hear of the change as it shows again. One never on screen is read as it shows.
            told.owed = told.text.has_value() || texts.seen;
            return;
        }
        told.owed = false;
        tell(*accessible, type, told);
        return;
    }
    if (ofWidget && type == QAccessible::ObjectShow) {
        // What changed while it was hidden is told before it shows: a reader that speaks it as it
        // shows (an announcement) speaks its text of now.
        const auto found = told_.find(object);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        if (found != told_.end() && accessible != nullptr && accessible->isValid())
            for (const auto& [kind, told] : {std::pair{QAccessible::NameChanged, &found->second.name},
                                             std::pair{QAccessible::DescriptionChanged, &found->second.description}}) {
                if (!told->owed)
                    continue;
                told->owed = false;
                tell(*accessible, kind, *told);
            }
    } else if (ofWidget && type == QAccessible::ObjectHide) {
        textsOf(object).seen = true;
    } else if (ofWidget && type == QAccessible::ObjectDestroyed) {
        told_.erase(object);
    }
    pass_(event);
}

}  // namespace ostrel
