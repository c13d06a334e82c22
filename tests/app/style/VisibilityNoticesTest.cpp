/*
 * Tests what assistive technology is told when widgets appear or vanish, and when a client counts
 * as listening. VisibilityNotices takes two callbacks, one that receives each notice and one that
 * says whether anybody listens, and it works as an event filter on the whole application. The
 * tests install it only after their page is shown, so the page's own appearance is not among the
 * notices. The last test needs no widgets: it matches registered event names against one event.
 */
#include "app/style/AccessibilityListeners.h"
#include "app/style/VisibilityNotices.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace ostrel;

namespace {

using Told = std::vector<std::pair<QObject*, bool>>;

// A window holding a panel of two buttons (one put away by itself) and a panel within it.
struct Page {
    // Declared first because the initialisers below use its address; as their ancestor it also
    // deletes the other widgets.
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QPushButton* redactAll = new QPushButton(QStringLiteral("Redact All"), panel);
    QPushButton* putAway = new QPushButton(QStringLiteral("Review"), panel);
    QWidget* inner = new QWidget(panel);
    QPushButton* learnMore = new QPushButton(QStringLiteral("Learn more"), inner);

    Page()
    {
        (new QVBoxLayout(&window))->addWidget(panel);
        auto* column = new QVBoxLayout(panel);
        for (QWidget* each : {static_cast<QWidget*>(redactAll), static_cast<QWidget*>(putAway), inner})
            column->addWidget(each);
        (new QVBoxLayout(inner))->addWidget(learnMore);
        // Hidden explicitly before the window is shown, so showing a parent passes it over until
        // its own show() is called.
        putAway->hide();
        window.show();
    }
};

}  // namespace

TEST(VisibilityNotices, EveryWidgetShownOrHiddenIsToldAsVisibleOrNotWithItsParent)
{
    Page page;
    Told told;
    bool listening = true;
    VisibilityNotices notices(
        [&told](QAccessibleInterface& accessible, bool visible) { told.emplace_back(accessible.object(), visible); },
        [&listening] { return listening; });
    qApp->installEventFilter(&notices);

    // The changes run in turn on one page, each starting from what the previous one left, so their
    // order matters.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool listening;
        Told expected;
    };
    // The order of notices is compared too. On hiding, the panel comes first; on showing, it comes
    // last, after what it holds. The button put away is missing from both lists because its
    // visibility did not change.
    const Case cases[] = {
        {"the panel hidden: it, and each widget it holds", [&] { page.panel->hide(); }, true,
         {{page.panel, false}, {page.redactAll, false}, {page.learnMore, false}, {page.inner, false}}},
        {"the panel shown again: all but the button put away by itself", [&] { page.panel->show(); }, true,
         {{page.redactAll, true}, {page.learnMore, true}, {page.inner, true}, {page.panel, true}}},
        {"one button hidden", [&] { page.redactAll->hide(); }, true, {{page.redactAll, false}}},
        {"one button shown", [&] { page.redactAll->show(); }, true, {{page.redactAll, true}}},
        {"a button put away by itself, its parent shown", [&] { page.putAway->show(); }, true, {{page.putAway, true}}},
        {"no screen reader reading", [&] { page.panel->hide(); }, false, {}},
    };
    for (const Case& c : cases) {
        // The callbacks hold `told` and `listening` by reference, so both must be set before the
        // change runs.
        told.clear();
        listening = c.listening;
        c.change();
        EXPECT_EQ(told, c.expected) << c.what;
    }
    qApp->removeEventFilter(&notices);
}

// The callback ignores the flag it is given and asks the widget for its state at that moment, as a
// screen reader would. Hiding `inner` tells of it and its button, giving two false answers, and
// showing it gives two true ones. Notices sent before the state had changed would turn these
// round.
TEST(VisibilityNotices, TheStateToldIsTheOneAScreenReaderIsAnsweredAfterwards)
{
    Page page;
    std::vector<bool> answered;
    VisibilityNotices notices(
        [&answered](QAccessibleInterface& accessible, bool) { answered.push_back(!accessible.state().invisible); },
        [] { return true; });
    qApp->installEventFilter(&notices);
    page.inner->hide();
    page.inner->show();
    qApp->removeEventFilter(&notices);
    EXPECT_EQ(answered, (std::vector<bool>{false, false, true, true}));
}

TEST(AccessibilityListeners, StateChangesAreHeardByAClientThatListensToAnyOfThem)
{
    const QString stateChanges = QStringLiteral("object:state-changed");
    struct Case {
        const char* what;
        QStringList registered;
        bool hears;
    };
    // A match works in both directions: the broader "object:" covers state changes, and so does
    // the narrower "object:state-changed:showing". Capitals and hyphens make no difference, but a
    // part between colons must match whole, so "state-changedness" does not count.
    const Case cases[] = {
        {"no client", {}, false},
        {"every event", {QString()}, true},
        {"every object event", {QStringLiteral("object:")}, true},
        {"every state change", {QStringLiteral("object:state-changed")}, true},
        {"every state change, in the registry's spelling", {QStringLiteral("Object:StateChanged:")}, true},
        {"some state changes (as Orca asks)",
         {QStringLiteral("window:activate"), QStringLiteral("object:state-changed:showing"),
          QStringLiteral("object:state-changed:focused")},
         true},
        {"other kinds only",
         {QStringLiteral("object:property-change:accessible-name"), QStringLiteral("window:activate"),
          QStringLiteral("focus:")},
         false},
        {"a kind whose name begins the same", {QStringLiteral("object:state-changedness")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibilityListeners::covers(c.registered, stateChanges), c.hears) << c.what;
}
