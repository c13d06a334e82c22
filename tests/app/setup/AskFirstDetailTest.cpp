#include "app/setup/AskFirstDetail.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// The setup window's paper, in a scheme, with the ask page's cards on it.
class AskPage : public QWidget {
public:
    explicit AskPage(ColorScheme scheme)
    {
        setWindowColorScheme(this, scheme);
        detail = new AskFirstDetail(std::nullopt, {}, this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(detail);
        resize(560, 320);
    }

    AskFirstDetail* detail = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// The card's rectangle in the page's picture.
QRect areaOf(const QWidget& card, const QWidget& page)
{
    return {card.mapTo(&page, QPoint(0, 0)), card.size()};
}

// A choice card is a control: its edge and its focus ring show at 3:1 or more against the
// page around it, in either scheme, as a check box's do.
TEST(AskFirstDetail, TheCardsEdgesAndFocusRingShowOnThePage)
{
    const bool wasInstant = Motion::instant();
    Motion::setInstant(true);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        AskPage page(scheme);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ASSERT_GE(page.detail->cards().size(), 2);
        QAbstractButton* card = page.detail->cards().at(1);
        const QRect area = areaOf(*card, page);
        const int middle = area.center().y();

        const QImage plain = page.grab().toImage();
        const QColor ground = plain.pixelColor(area.left() - 3, middle);
        double edge = 1;
        for (int y = middle - 8; y <= middle + 8; ++y)
            for (int x = area.left(); x < area.left() + 2; ++x)
                edge = std::max(edge, test::contrastRatio(plain.pixelColor(x, y), ground));
        EXPECT_GE(edge, 3.0) << name << ": an unchosen card's edge shows at " << edge << ":1";

        card->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(card->hasFocus());
        const QImage focused = page.grab().toImage();
        // The ring: what the focus adds along the card's side.
        double ring = 1;
        bool drawn = false;
        for (int y = middle - 8; y <= middle + 8; ++y)
            for (int x = area.left(); x < area.left() + 4; ++x)
                if (focused.pixelColor(x, y) != plain.pixelColor(x, y)) {
                    drawn = true;
                    ring = std::max(ring, test::contrastRatio(focused.pixelColor(x, y), ground));
                }
        EXPECT_TRUE(drawn) << name << ": no focus ring";
        EXPECT_GE(ring, 3.0) << name << ": the focus ring shows at " << ring << ":1";
    }
    Motion::setInstant(wasInstant);
}

}  // namespace
}  // namespace ostrel
