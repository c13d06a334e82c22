#include "app/style/SpokenChangeGate.h"

#include <QAccessible>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace ostrel;

namespace {

// What went through the gate: the notice, its widget and the text it told.
struct Passed {
    QAccessible::Event type;
    QObject* object;
    QString text;
    bool operator==(const Passed&) const = default;
};

void PrintTo(const Passed& passed, std::ostream* out)
{
    *out << "{" << passed.type << ", " << passed.object << ", \"" << passed.text.toStdString() << "\"}";
}

// A window with a Copy button on screen and a Redact button put away, as the reading page
// keeps its floating buttons, and a gate whose passed notices are kept.
struct Gated {
    QWidget window;
    QPushButton* copy = new QPushButton(QStringLiteral("Copy"), &window);
    QPushButton* redact = new QPushButton(&window);
    std::vector<Passed> passed;
    SpokenChangeGate gate{[this](QAccessibleEvent& event) {
        QString text;
        if (QAccessibleInterface* accessible = event.accessibleInterface()) {
            if (event.type() == QAccessible::NameChanged)
                text = accessible->text(QAccessible::Name);
            else if (event.type() == QAccessible::DescriptionChanged)
                text = accessible->text(QAccessible::Description);
        }
        passed.push_back({event.type(), event.object(), text});
    }};

    Gated()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(copy);
        column->addWidget(redact);
        redact->hide();
        window.show();
    }

    // Qt's notice of a change of `widget`, as a set of its name or description sends it.
    void told(QWidget* widget, QAccessible::Event type)
    {
        QAccessibleEvent event(widget, type);
        gate.take(event);
    }
    void renamed(QWidget* widget, const QString& name)
    {
        widget->setAccessibleName(name);
        told(widget, QAccessible::NameChanged);
    }
    void described(QWidget* widget, const QString& description)
    {
        widget->setAccessibleDescription(description);
        told(widget, QAccessible::DescriptionChanged);
    }
};

}  // namespace

TEST(SpokenChangeGate, AControlOnScreenTellsEachChangeOfItsNameOrDescriptionOnce)
{
    Gated page;
    struct Step {
        const char* what;
        QAccessible::Event type;
        QString text;
        bool passes;
    };
    const Step steps[] = {
        {"a first name", QAccessible::NameChanged, QStringLiteral("Copy for ChatGPT"), true},
        {"the same name again", QAccessible::NameChanged, QStringLiteral("Copy for ChatGPT"), false},
        {"and again", QAccessible::NameChanged, QStringLiteral("Copy for ChatGPT"), false},
        {"a new name", QAccessible::NameChanged, QStringLiteral("Copied"), true},
        {"the old name back", QAccessible::NameChanged, QStringLiteral("Copy for ChatGPT"), true},
        {"a description", QAccessible::DescriptionChanged, QStringLiteral("Copy the transcript (Ctrl+Shift+C)"), true},
        {"the same description", QAccessible::DescriptionChanged, QStringLiteral("Copy the transcript (Ctrl+Shift+C)"),
         false},
        {"the name unchanged beside it", QAccessible::NameChanged, QStringLiteral("Copy for ChatGPT"), false},
    };
    for (const Step& step : steps) {
        page.passed.clear();
        if (step.type == QAccessible::NameChanged)
            page.renamed(page.copy, step.text);
        else
            page.described(page.copy, step.text);
        const std::vector<Passed> expected =
            step.passes ? std::vector<Passed>{{step.type, page.copy, step.text}} : std::vector<Passed>{};
        EXPECT_EQ(page.passed, expected) << step.what;
    }
}

TEST(SpokenChangeGate, AHiddenControlTellsNothingUntilItShowsAndThenOnlyWhatChanged)
{
    Gated page;
    // Named before it ever showed: readers read the name as it shows, and are told nothing.
    page.renamed(page.redact, QStringLiteral("Redact \u201Cpassword\u201D"));
    page.redact->show();
    page.told(page.redact, QAccessible::ObjectShow);
    EXPECT_EQ(page.passed, (std::vector<Passed>{{QAccessible::ObjectShow, page.redact, {}}}));
    page.renamed(page.redact, QStringLiteral("Redact \u201C4242\u201D"));
    page.described(page.redact, QStringLiteral("Ctrl+Backspace"));
    page.redact->hide();
    page.told(page.redact, QAccessible::ObjectHide);

    // Renamed again and again while hidden, to its key caps alone among others: nothing is told.
    page.passed.clear();
    for (const QString& text : {QString(), QStringLiteral("   Ctrl+Backspace"), QStringLiteral("Redact \u201CAnna\u201D")}) {
        page.renamed(page.redact, text);
        page.described(page.redact, text);
    }
    EXPECT_TRUE(page.passed.empty());

    // Showing again, it tells its name and description as they are now, once, before it shows.
    page.redact->show();
    page.told(page.redact, QAccessible::ObjectShow);
    const std::vector<Passed> shown{{QAccessible::NameChanged, page.redact, QStringLiteral("Redact \u201CAnna\u201D")},
                                    {QAccessible::DescriptionChanged, page.redact, QStringLiteral("Redact \u201CAnna\u201D")},
                                    {QAccessible::ObjectShow, page.redact, {}}};
    EXPECT_EQ(page.passed, shown);

    // Renamed while hidden and back to what readers last heard before it shows: nothing to tell.
    page.redact->hide();
    page.told(page.redact, QAccessible::ObjectHide);
    page.renamed(page.redact, QStringLiteral("Redact \u201Cpassword\u201D"));
    page.renamed(page.redact, QStringLiteral("Redact \u201CAnna\u201D"));
    page.passed.clear();
    page.redact->show();
    page.told(page.redact, QAccessible::ObjectShow);
    EXPECT_EQ(page.passed, (std::vector<Passed>{{QAccessible::ObjectShow, page.redact, {}}}));
}

// An announcement: a label readers read as it showed, hidden, given new words and shown again,
// is heard with its new words although readers were never told of its old ones.
TEST(SpokenChangeGate, AControlReadOnScreenAndRenamedWhileHiddenIsToldBeforeItShowsAgain)
{
    Gated page;
    page.copy->hide();
    page.told(page.copy, QAccessible::ObjectHide);
    page.renamed(page.copy, QStringLiteral("Copied. Paste it into ChatGPT."));
    page.passed.clear();
    page.copy->show();
    page.told(page.copy, QAccessible::ObjectShow);
    EXPECT_EQ(page.passed,
              (std::vector<Passed>{{QAccessible::NameChanged, page.copy, QStringLiteral("Copied. Paste it into ChatGPT.")},
                                   {QAccessible::ObjectShow, page.copy, {}}}));
}

TEST(SpokenChangeGate, OtherNoticesGoThroughAsTheyCome)
{
    Gated page;
    page.renamed(page.copy, QStringLiteral("Copy for ChatGPT"));
    page.passed.clear();
    // Focus, states and values, and notices about a view's rows, however often they come.
    for (int round = 0; round < 2; ++round) {
        page.told(page.copy, QAccessible::Focus);
        QAccessible::State pressed;
        pressed.pressed = true;
        QAccessibleStateChangeEvent state(page.copy, pressed);
        page.gate.take(state);
        QAccessibleValueChangeEvent value(page.redact, 3);
        page.gate.take(value);
        QAccessibleEvent row(&page.window, QAccessible::NameChanged);
        row.setChild(0);
        page.gate.take(row);
    }
    ASSERT_EQ(page.passed.size(), 8u);
    EXPECT_EQ(page.passed[0].type, QAccessible::Focus);
    EXPECT_EQ(page.passed[3].type, QAccessible::NameChanged);
    EXPECT_EQ(page.passed[3].object, &page.window);
}
