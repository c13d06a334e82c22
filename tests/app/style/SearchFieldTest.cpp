#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/SearchField.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QImage>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The clear button a search field shows once it holds text reads against the field as every
// control's outline must, 3:1 or more, in either scheme and whatever the desktop's icon theme.
TEST(SearchField, ItsClearButtonShowsAgainstTheFieldInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QWidget window;
        setWindowColorScheme(&window, scheme);
        auto* column = new QVBoxLayout(&window);
        auto* field = new SearchField;
        field->setClearButtonEnabled(true);
        column->addWidget(field);
        window.resize(260, 60);
        window.show();
        field->setText(QStringLiteral("an"));
        field->clearFocus();
        QCoreApplication::processEvents();
        QToolButton* clear = nullptr;
        for (QToolButton* button : field->findChildren<QToolButton*>())
            if (button->isVisible())
                clear = button;
        ASSERT_NE(clear, nullptr) << "the field shows its clear button once it holds text";
        // The button fades in (its opacity is a property of Qt's own): picture it once it has.
        ASSERT_TRUE(test::processEventsUntil([clear] {
            const QVariant opacity = clear->property("opacity");
            return !opacity.isValid() || opacity.toDouble() >= 1.0;
        }));
        // Inside the field's edge, which is an outline of its own.
        const QRect at = QRect(clear->mapTo(field, QPoint(0, 0)), clear->size()).intersected(
            field->rect().adjusted(4, 4, -4, -4));
        const QImage picture = field->grab(at).toImage();
        const QColor face = Color::panelBackground().resolved(scheme);
        std::vector<double> drawn;
        QColor strongest = face;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const double contrast = test::contrastRatio(picture.pixelColor(x, y), face); contrast > 1.2) {
                    drawn.push_back(contrast);
                    if (contrast > test::contrastRatio(strongest, face))
                        strongest = picture.pixelColor(x, y);
                }
        std::sort(drawn.begin(), drawn.end());
        // The bulk of the mark, not a few pixels of it, reads as the magnifying glass beside it
        // does.
        ASSERT_GE(drawn.size(), 40U) << "the clear button draws almost nothing";
        EXPECT_GE(drawn[drawn.size() / 2], 4.5) << "the clear button's mark shows at " << drawn[drawn.size() / 2]
                                                << ":1 for the most part";
        // Drawn in the kit's ink for such marks, not in the icon theme's grey.
        const QColor ink = Color::textSecondary().resolved(scheme);
        EXPECT_LE(std::abs(strongest.red() - ink.red()) + std::abs(strongest.green() - ink.green()) +
                      std::abs(strongest.blue() - ink.blue()),
                  12)
            << "the mark is drawn in " << strongest.name().toStdString() << ", not " << ink.name().toStdString();
    }
}

// An empty field gives its placeholder the room up to its trailing edge: the clear button
// takes none until there is something to clear.
TEST(SearchField, AnEmptyFieldShowsNoClearButton)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new SearchField;
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(QStringLiteral("Search names and messages"));
    column->addWidget(field);
    window.resize(236, 60);
    window.show();
    QCoreApplication::processEvents();
    field->update();
    QCoreApplication::processEvents();
    for (QToolButton* button : field->findChildren<QToolButton*>())
        EXPECT_FALSE(button->isVisible()) << "a clear button shows in an empty field";
}

// Reached by Tab, Shift+Tab or a shortcut, the field tells screen readers of the focus before
// anything of its caret or selection (Orca hears nothing of a field whose selection it heard
// of first), and still selects its text for typing over; a click leaves the text as it is.
// Qt tells readers of the focus as setFocus() ends, and of the selection and the caret as the
// field's own signals for them are sent.
TEST(SearchField, TheKeyboardComingInIsToldBeforeTheCaretAndTheTextIsSelected)
{
    struct Case {
        const char* name;
        Qt::FocusReason reason;
        bool selects;
    };
    const Case cases[] = {{"Tab", Qt::TabFocusReason, true},
                          {"Shift+Tab", Qt::BacktabFocusReason, true},
                          {"a shortcut", Qt::ShortcutFocusReason, true},
                          {"a click", Qt::MouseFocusReason, false}};
    for (const Case& c : cases) {
        for (const char* text : {"", "ben"}) {
            SCOPED_TRACE(std::string(c.name) + " with \"" + text + "\"");
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* before = new QLineEdit;
            auto* field = new SearchField;
            column->addWidget(before);
            column->addWidget(field);
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
            field->setText(QString::fromUtf8(text));
            field->setCursorPosition(0);
            before->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();

            bool focusing = false;
            int toldEarly = 0;
            const auto early = [&] { toldEarly += focusing ? 1 : 0; };
            QObject::connect(field, &QLineEdit::selectionChanged, field, early);
            QObject::connect(field, &QLineEdit::cursorPositionChanged, field, early);
            focusing = true;
            field->setFocus(c.reason);
            focusing = false;
            ASSERT_TRUE(field->hasFocus());
            EXPECT_EQ(toldEarly, 0) << "a caret or selection told before the focus";
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            EXPECT_EQ(field->hasSelectedText(), c.selects && *text != '\0');
        }
    }
}

}  // namespace
}  // namespace ostrel
