/*
 * Checks how an overlay handles the keyboard and the size of what it presents, on a real window
 * shown for each case. A small fixture builds two fields with the host as their sibling, then
 * hands out a two-button sheet for the host to take. The tests give a field the focus, present the
 * sheet, send keys or dismiss it, and read the result from the application's focus widget. The
 * last test leaves the keyboard alone and compares geometry instead.
 */
#include "app/shell/OverlayHost.h"

#include "app/support/AppTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// A window with two fields, and a sheet of two buttons to lay over it.
struct Window {
    QWidget top;
    QLineEdit* first;
    QLineEdit* second;
    OverlayHost* host;

    Window()
    {
        auto* column = new QVBoxLayout(&top);
        first = new QLineEdit(&top);
        second = new QLineEdit(&top);
        column->addWidget(first);
        column->addWidget(second);
        // Made after the fields, since Qt stacks a later sibling above earlier ones, and left out
        // of the column so the layout does not give it a row.
        host = new OverlayHost(OverlayHost::Backdrop::dimmed, &top);
        top.resize(400, 300);
        top.show();
        // Without an active window QApplication::focusWidget() stays null, and every focus check
        // below would fail.
        QApplication::setActiveWindow(&top);
    }

    // The buttons belong to the returned widget, so both pointers last only as long as it does.
    std::unique_ptr<QWidget> sheet(QPushButton*& ok, QPushButton*& cancel)
    {
        auto content = std::make_unique<QWidget>();
        auto* row = new QVBoxLayout(content.get());
        ok = new QPushButton(QStringLiteral("OK"), content.get());
        cancel = new QPushButton(QStringLiteral("Cancel"), content.get());
        row->addWidget(ok);
        row->addWidget(cancel);
        content->resize(200, 100);
        return content;
    }
};

}  // namespace

TEST(OverlayHost, TabGoesRoundThePresentedControlsAndNeverLeavesThem)
{
    Window window;
    window.second->setFocus(Qt::TabFocusReason);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    window.host->present(window.sheet(ok, cancel));
    ok->setFocus(Qt::TabFocusReason);
    // Starting on OK, the second Tab must wrap from Cancel to OK, and the last Shift+Tab from OK
    // back to Cancel.
    const std::vector<std::pair<Qt::KeyboardModifiers, QWidget*>> steps = {
        {Qt::NoModifier, cancel}, {Qt::NoModifier, ok}, {Qt::NoModifier, cancel},
        {Qt::ShiftModifier, ok},  {Qt::ShiftModifier, cancel},
    };
    for (const auto& [modifiers, wanted] : steps) {
        QTest::keyClick(QApplication::focusWidget(), modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
                        modifiers);
        EXPECT_EQ(QApplication::focusWidget(), wanted);
    }
    // Escape still reaches the layer, since the keyboard never left it.
    int dismissals = 0;
    QObject::connect(window.host, &OverlayHost::dismissRequested, [&dismissals] { ++dismissals; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
}

TEST(OverlayHost, WhenItEmptiesTheKeyboardGoesBackToTheControlThatHadIt)
{
    struct Case {
        const char* what;
        bool openerGoes;
    };
    for (const Case c : {Case{"the opener is still there", false}, Case{"the opener went meanwhile", true}}) {
        Window window;
        // The second field, so that focus merely falling to the first one cannot pass for a
        // return.
        window.second->setFocus(Qt::TabFocusReason);
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        window.host->present(window.sheet(ok, cancel));
        // Moving within the sheet must not change the remembered widget.
        cancel->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), cancel) << c.what;
        EXPECT_EQ(window.host->returnFocus(), window.second) << c.what;
        if (c.openerGoes)
            window.second->hide();
        window.host->dismiss();
        EXPECT_FALSE(window.host->isVisible()) << c.what;
        if (c.openerGoes)
            EXPECT_NE(QApplication::focusWidget(), window.second) << c.what;
        else
            EXPECT_EQ(QApplication::focusWidget(), window.second) << c.what;
    }
}

// A content the layer sized (a full-window dialog) follows the window as it grows and shrinks.
TEST(OverlayHost, AContentTheLayerSizedFollowsTheWindow)
{
    struct Backdrop : QWidget {
        // Larger than any size used here, so the content fits only if the layer sizes it.
        QSize sizeHint() const override { return {100'000, 100'000}; }
    };
    Window window;
    window.host->present(std::make_unique<Backdrop>());
    QWidget* full = window.host->content();
    EXPECT_EQ(full->geometry(), window.top.rect());
    for (const QSize size : {QSize(700, 500), QSize(420, 320)}) {
        window.top.resize(size);
        EXPECT_EQ(full->geometry(), window.top.rect()) << size.width() << "x" << size.height();
    }
}
