#include "app/tour/TourCards.h"
#include "app/tour/TourController.h"
#include "app/tour/TourQuickCopyCard.h"
#include "app/tour/WhatsNew.h"
#include "app/tour/WhatsNewSheet.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/DynamicColor.h"
#include "app/style/Palette.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/StripedBackdrop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace ostrel::test {
namespace {

const char* nameOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// The strongest of the pixels on the left side of `area` (its outer two columns, down its
// middle half) against the ground three pixels outside it, in `picture`.
double edgeContrast(const QImage& picture, const QRect& area)
{
    const QColor ground = picture.pixelColor(area.left() - 3, area.center().y());
    double strongest = 1;
    for (int y = area.top() + area.height() / 4; y < area.bottom() - area.height() / 4; ++y)
        for (int x = area.left(); x < area.left() + 2; ++x)
            strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), ground));
    return strongest;
}

class TourCardDrawingTest : public ReadyModelTest {
protected:
    TourController tour{TourStore(&home.settings)};
};

// A page of the window's paper behind a card, in a scheme, dimmed as the card finds it: by
// the tour's scrim, or as a sheet's host dims the window.
class Page : public QWidget {
public:
    Page(ColorScheme scheme, QColor dim) : dim_(dim)
    {
        setWindowColorScheme(this, scheme);
        resize(900, 700);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        painter.fillRect(rect(), dim_);
    }

private:
    QColor dim_;
};

// The tour's cards keep their edge against the page their scrim dims, and What's New its
// edge against the window its host dims, in either scheme.
TEST_F(TourCardDrawingTest, CardsKeepTheirEdgesInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        {
            Page page(scheme, DynamicColor(PaletteColor::tourScrim).resolved(scheme));
            auto* card = new TourTooltip(TourStep::howMuch, false, *model, tour, &page);
            card->setGeometry(40, 40, card->sizeHint().width(), std::max(card->sizeHint().height(), 160));
            page.show();
            QApplication::processEvents();
            const QRect face = card->surfaceRect().toAlignedRect().translated(card->pos());
            const double edge = edgeContrast(page.grab().toImage(), face);
            EXPECT_GE(edge, 1.5) << nameOf(scheme) << ": the tour card's edge shows at " << edge << ":1";
        }
        {
            Page page(scheme, DynamicColor(PaletteColor::sheetDim).resolved(scheme));
            auto* sheet = new WhatsNewSheet(*model, WhatsNew::items(false, true), {}, &page);
            sheet->setGeometry(150, 20, 600, 660);
            page.show();
            QApplication::processEvents();
            const double edge = edgeContrast(page.grab().toImage(), QRect(sheet->pos(), sheet->size()));
            EXPECT_GE(edge, 1.5) << nameOf(scheme) << ": What's New's card shows at " << edge << ":1";
        }
    }
}

// Every card of the tour stands opaque over the page: what lies under it never shows through,
// the last card (Quick Copy) as much as the others.
TEST_F(TourCardDrawingTest, NoCardLetsThePageShowThrough)
{
    struct Case {
        const char* card;
        std::function<GlassPanel*(QWidget*)> make;
    };
    const Case cases[] = {
        {"How Much", [&](QWidget* on) { return new TourTooltip(TourStep::howMuch, false, *model, tour, on); }},
        {"Quick Copy",
         [&](QWidget* on) { return new TourQuickCopyCard(true, *model, tour, home.scheduler, {}, on); }},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case& c : cases) {
            StripedBackdrop backdrop;
            backdrop.resize(600, 600);
            setWindowColorScheme(&backdrop, scheme);
            GlassPanel* card = c.make(&backdrop);
            card->setReduceTransparency(false);
            const int width = card->sizeHint().width();
            const int height = card->heightForWidth(width) > 0 ? card->heightForWidth(width) : card->sizeHint().height();
            card->setGeometry(20, 20, width, height);
            const QImage shot = backdrop.grab().toImage();
            // A band of the card's face just inside its left edge, clear of its corners.
            const QRect face = card->surfaceRect().toAlignedRect().translated(card->pos());
            const QRect band(QPoint(face.left() + 4, face.top() + 30), QPoint(face.left() + 7, face.bottom() - 31));
            const double contrast = showThrough(shot, band);
            EXPECT_LT(contrast, 1.02) << c.card << ", " << nameOf(scheme) << ": the lines show through at "
                                      << contrast << ":1";
        }
    }
}

// The demonstration's copy button: its white words read at 4.5:1 on its fill, the accent's and
// the green's of "Copied", in either scheme.
TEST_F(TourCardDrawingTest, TheDemonstrationButtonReadsCopyingAndCopied)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(std::string(nameOf(scheme)) + (copied ? ", copied" : ", copying"));
            QWidget page;
            setWindowColorScheme(&page, scheme);
            auto* mock = new TourPanelMock(*model, &page);
            mock->setFound(true);
            mock->setCopied(copied);
            mock->resize(TourPanelMock::panelWidth, mock->sizeHint().height());
            page.resize(mock->size());
            page.show();
            QCoreApplication::processEvents();
            const QImage picture = mock->grab().toImage();
            // Along the button's middle row, right of the footer's paper: the fill is the colour
            // most of the capsule's pixels take.
            const int row = mock->height() - mock->contentsMargins().bottom() - 10 - 13;
            const QColor paper = picture.pixelColor(picture.width() - mock->contentsMargins().right() - 3, row);
            std::map<QRgb, int> seen;
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, row);
                if (contrastRatio(pixel, paper) > 1.5)
                    ++seen[pixel.rgb()];
            }
            ASSERT_FALSE(seen.empty()) << "no button on the footer's row";
            const auto fill = std::max_element(seen.begin(), seen.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            const double contrast = contrastRatio(QColor::fromRgb(fill->first), Qt::white);
            EXPECT_GE(contrast, 4.5) << mock->buttonLabel().toStdString() << " reads at " << contrast << ":1";
        }
}

// The last card shows the Quick Copy key caps it is given and names them on Try It; where no
// application can have the key it is given none, and names none.
TEST_F(TourCardDrawingTest, TheQuickCopyCardShowsAndNamesOnlyTheKeysItHas)
{
    struct Case {
        QStringList keys;
        QString tryIt;
    };
    const Case cases[] = {
        {{QStringLiteral("Super"), QStringLiteral("Alt"), QStringLiteral("L")},
         QStringLiteral("Open Quick Copy (Super+Alt+L)")},
        {{}, QStringLiteral("Open Quick Copy")},
    };
    for (const Case& each : cases) {
        tour.quickCopy().keys = each.keys;
        tour.quickCopy().works = !each.keys.isEmpty();
        QWidget page;
        auto* card = new TourQuickCopyCard(true, *model, tour, home.scheduler, {}, &page);
        EXPECT_EQ(card->findChildren<TourKeyCap*>().size(), each.keys.size());
        QAbstractButton* tryIt = nullptr;
        for (QAbstractButton* button : card->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Try It"))
                tryIt = button;
        ASSERT_NE(tryIt, nullptr);
        EXPECT_EQ(tryIt->toolTip(), each.tryIt);
    }
}

}  // namespace
}  // namespace ostrel::test
