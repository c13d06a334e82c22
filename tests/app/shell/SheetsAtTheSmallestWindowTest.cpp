// The main window's sheets at the smallest window Ostrel allows: each lies whole inside the
// window, its buttons too, and no text of it is cut by the room it was given.

#include "app/shell/ContentView.h"
#include "app/shell/ExportAllScreens.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/ExportWarningView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OverlayHost.h"
#include "app/style/ColorScheme.h"
#include "app/tour/WhatsNewSheet.h"

#include "ShellFixture.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace ostrel;
using namespace ostrel::test;

namespace {

class SheetsAtTheSmallestWindowTest : public ShellFixture {
protected:
    MainWindow& window()
    {
        if (!app) {
            makeApp().launch();
            processEvents();
            app->mainWindow()->resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
            processEvents();
        }
        return *app->mainWindow();
    }
    QRect inWindow(const QWidget* widget) const
    {
        return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
    }
    // `part` and every visible button and label inside it lie whole inside `within` (in the
    // window's coordinates) and inside the window; each label is as tall as its text needs.
    void expectWhole(const QWidget* part, const QRect& within, const std::string& what)
    {
        const QRect frame = window().rect();
        EXPECT_TRUE(frame.contains(within)) << what << " at y " << within.top() << " to " << within.bottom()
                                            << " in a window " << frame.height() << " tall";
        for (const QAbstractButton* button : part->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(part->window()) || button->text().isEmpty())
                continue;
            const QRect at = inWindow(button);
            EXPECT_TRUE(within.contains(at)) << what << ": “" << button->text().toStdString() << "” at y " << at.top()
                                             << " to " << at.bottom() << ", the sheet to " << within.bottom();
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << what << ": “" << button->text().toStdString() << "”";
        }
        for (const QLabel* label : part->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(part->window()) || label->text().isEmpty())
                continue;
            const QRect at = inWindow(label);
            EXPECT_TRUE(within.contains(at)) << what << ": “" << label->text().toStdString() << "” at y " << at.top();
            const int needed = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                          : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << what << ": “" << label->text().toStdString() << "” is cut";
        }
    }
};

}  // namespace

TEST_F(SheetsAtTheSmallestWindowTest, TheSensitiveDataWarningAndItsButtonsFit)
{
    window();
    ExportWarningView* warning = warnOfAFlaggedItem();
    ASSERT_NE(warning, nullptr);
    processEvents();
    auto* card = warning->findChild<QWidget*>(QStringLiteral("exportWarning"));
    ASSERT_NE(card, nullptr);
    expectWhole(card, inWindow(card), "the warning");
    // Every one of its four answers is there to take.
    for (const char* name : {"review", "redactAll", "goAhead", "cancel"}) {
        auto* button = card->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
}

TEST_F(SheetsAtTheSmallestWindowTest, EveryScreenOfExportAllFits)
{
    ContentView& content = *window().content();
    home.chooser.answer = home.home() / "Everything";
    model->beginExportAll();
    const auto sheet = [&content] { return qobject_cast<BulkExportSheet*>(content.sheetHost()->content()); };
    const auto fits = [&](const char* screen) {
        processEvents();
        ASSERT_NE(sheet(), nullptr) << screen;
        // The sheet glides to each screen's height.
        EXPECT_TRUE(processEventsUntil([&] { return sheet()->height() == sheet()->contentHeight(); })) << screen;
        expectWhole(sheet(), inWindow(sheet()), screen);
    };
    fits("pick");
    qobject_cast<PickFormatView*>(sheet()->screen())->choose(ExportFormat::docx);
    fits("scanning");
    for (int i = 0; i < 200 && !(model->bulk().phase() && model->bulk().phase()->confirmation()); ++i)
        processEvents();
    fits("confirm");
    sheet()->accept();
    for (int i = 0; i < 200 && !(model->bulk().phase() && model->bulk().phase()->summaryValue()); ++i)
        processEvents();
    ASSERT_TRUE(model->bulk().phase() && model->bulk().phase()->summaryValue());
    fits("summary");
}

TEST_F(SheetsAtTheSmallestWindowTest, EveryWhatsNewRowShowsWhole)
{
    ContentView& content = *window().content();
    // As the window shows it when the model asks for it.
    content.sheetHost()->present(std::make_unique<WhatsNewSheet>(*model, WhatsNew::items(true, true)));
    processEvents();
    auto* sheet = qobject_cast<WhatsNewSheet*>(content.sheetHost()->content());
    ASSERT_NE(sheet, nullptr);
    expectWhole(sheet, inWindow(sheet), "What's New");
    // As tall as its width needs: no gap stretched open between its parts.
    EXPECT_EQ(sheet->height(), sheet->heightForWidth(sheet->QWidget::width()));
    const QList<QWidget*> rows = sheet->findChildren<QWidget*>(QStringLiteral("whatsNewRow"));
    ASSERT_FALSE(rows.empty());
    for (const QWidget* row : rows) {
        // The symbol beside the texts, uncut, and the texts within the row.
        for (const QWidget* inside : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect at(inside->pos(), inside->size());
            EXPECT_TRUE(row->rect().contains(at)) << row->accessibleName().toStdString();
            EXPECT_GE(inside->height(), std::max(inside->minimumHeight(), inside->minimumSizeHint().height()))
                << row->accessibleName().toStdString();
        }
    }
}

// A dark sheet's paper is hardly lighter than the dimmed page around it, so its edge tells it
// from the page: on each of its four sides at 3:1 or more against the page just outside.
TEST_F(SheetsAtTheSmallestWindowTest, EverySheetsEdgeShowsOnTheDimmedPage)
{
    ContentView& content = *window().content();
    struct Case {
        const char* name;
        std::function<void()> present;
    };
    const Case cases[] = {
        {"What's New",
         [&] { content.sheetHost()->present(std::make_unique<WhatsNewSheet>(*model, WhatsNew::items(true, true))); }},
        {"Export All", [&] { model->beginExportAll(); }},
    };
    setSystemColorScheme(ColorScheme::dark);
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.present();
            processEvents();
            QWidget* sheet = content.sheetHost()->content();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(processEventsUntil([&] {
                auto* bulk = qobject_cast<BulkExportSheet*>(sheet);
                return bulk == nullptr || bulk->height() == bulk->contentHeight();
            })) << "the sheet did not settle at its height";
            const QImage picture = window().grab().toImage();
            const QRect at = inWindow(sheet);
            const QPoint middle = at.center();
            // The strongest of the sheet's first pixels in from a side, against the page three
            // pixels outside it.
            const auto side = [&](QPoint edge, QPoint inward) {
                const QColor page = picture.pixelColor(edge - 3 * inward);
                double best = 1;
                for (int i = 0; i < 3; ++i)
                    best = std::max(best, contrastRatio(picture.pixelColor(edge + i * inward), page));
                return best;
            };
            const double weakest = std::min({side({at.left(), middle.y()}, {1, 0}), side({at.right(), middle.y()}, {-1, 0}),
                                             side({middle.x(), at.top()}, {0, 1}), side({middle.x(), at.bottom()}, {0, -1})});
            EXPECT_GE(weakest, 3.0) << "the edge shows at " << weakest << ":1 on its weakest side";
            if (qobject_cast<BulkExportSheet*>(sheet) != nullptr)
                model->bulk().dismiss();
            else
                content.sheetHost()->dismiss();
            ASSERT_TRUE(processEventsUntil([&] { return content.sheetHost()->content() == nullptr; }))
                << "the sheet did not go";
        }
    }
}
