#include "app/page/DownloadConfirmation.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

using namespace ostrel;

namespace {

const char* nameOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// The panel as it comes up over a window with its own scheme, the desktop in the other.
struct Arrival {
    const char* how;
    // Builds the panel for `window` and shows it; the window is not given its scheme yet.
    std::function<DownloadConfirmation*(QWidget& window, ColorScheme scheme)> show;
};

const AppModel::DownloadResult saved{"/home/me/Downloads/Conversation with Alex Rivera.pdf", std::nullopt, "Claude"};

DownloadConfirmation* popUp(QWidget& window, ColorScheme scheme)
{
    // As the action bar opens it: built in the window, then made a popup of its own.
    test::giveScheme(window, scheme);
    window.show();
    auto* panel = new DownloadConfirmation(saved, {}, &window);
    panel->setWindowFlags(Qt::Popup);
    panel->adjustSize();
    panel->move(window.mapToGlobal(QPoint(20, 20)));
    panel->show();
    return panel;
}

DownloadConfirmation* schemeGivenWhileUp(QWidget& window, ColorScheme scheme)
{
    // Up in the window when the window's scheme is chosen, as a theme changed in Settings is.
    auto* panel = new DownloadConfirmation(saved, {}, &window);
    panel->adjustSize();
    panel->move(20, 20);
    window.show();
    QCoreApplication::processEvents();
    test::giveScheme(window, scheme);
    return panel;
}

const Arrival arrivals[] = {
    {"popped up from its window", popUp},
    {"up when its window's scheme changes", schemeGivenWhileUp},
};

}  // namespace

// The panel is drawn in its window's scheme, and every word on it (the heading, the file's
// name, the steps and their numbers) reads at 4.5:1 against it, whichever the desktop's.
TEST(DownloadConfirmationTest, ThePanelTakesItsWindowsSchemeAndEveryWordReadsOnIt)
{
    for (const Arrival& arrival : arrivals) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
            QWidget window;
            window.resize(DownloadConfirmation::panelWidth + 40, 400);
            const std::unique_ptr<DownloadConfirmation> panel(arrival.show(window, scheme));
            QCoreApplication::processEvents();
            ASSERT_TRUE(panel->isVisible());
            const QImage picture = panel->grab().toImage();
            // The panel's paper is its window's, never the desktop's.
            EXPECT_EQ(test::groundOf(picture).name().toStdString(), Color::panelBackground().resolved(scheme).name().toStdString())
                << arrival.how << ", " << nameOf(scheme);
            int words = 0;
            for (const QLabel* label : panel->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                ++words;
                const QImage area = picture.copy(QRect(label->mapTo(panel.get(), QPoint(0, 0)), label->size()));
                const double contrast = test::inkContrast(area);
                EXPECT_GE(contrast, 4.5) << arrival.how << ", " << nameOf(scheme) << ": \""
                                         << label->text().toStdString() << "\" reads at " << contrast << ":1";
            }
            // "Saved", the file's name, and each step's number and words.
            EXPECT_EQ(words, 6) << arrival.how;
        }
    }
    setSystemColorScheme(std::nullopt);
}

// The panel shows the saved file's icon whatever kind of file it saved, with no desktop theme
// set up beforehand: the icon's room is never left bare.
TEST(DownloadConfirmationTest, EverySavedFileShowsItsIcon)
{
    for (const char* name : {"Notes.txt", "Notes.jsonl", "Notes.pdf", "Notes.csv", "Notes.docx", "Notes.xlsx"}) {
        const AppModel::DownloadResult result{std::string("/home/me/Downloads/") + name, std::nullopt, "Claude"};
        DownloadConfirmation panel(result, {});
        const QLabel* icon = nullptr;
        for (const QLabel* label : panel.findChildren<QLabel*>())
            if (!label->pixmap().isNull() || (label->text().isEmpty() && label->width() == label->height()))
                icon = label;
        ASSERT_NE(icon, nullptr) << name;
        const QImage picture = icon->pixmap().toImage();
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(inked, picture.width() * picture.height() / 20) << name << ": the icon shows " << inked << " pixels";
    }
}

// Each button is told by its name alone, or with a description that says what it does: never
// by a bare key.
TEST(DownloadConfirmationTest, EveryButtonIsNamedAndDescribedInWords)
{
    QWidget window;
    auto* panel = new DownloadConfirmation(saved, {}, &window);
    window.show();
    QCoreApplication::processEvents();
    const struct {
        const char* button;
        const char* name;
        const char* description;
    } buttons[] = {
        {"preview", "Open", "Opens the saved file (Space)"},
        {"reveal", "Show in Folder", ""},
        {"done", "Done", ""},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        auto* button = panel->findChild<QWidget*>(QString::fromLatin1(b.button));
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), b.name);
        EXPECT_EQ(spoken->text(QAccessible::Description).toStdString(), b.description);
    }
}
