/*
 * Lays out and paints a card with a title, a message, a dismiss button and a link. Both texts are
 * derived from the model's completeness, once at construction and again at each change signal.
 * Dismissing only tells the model; the card doesn't hide itself here. The link hands the guide's
 * address to a replaceable opener, by default the desktop's. Because the texts wrap, the card's
 * height depends on the width it is given.
 */
#include "app/page/SparseBanner.h"

#include "app/page/SparseBannerText.h"
#include "app/page/SymbolButton.h"
#include "app/style/Color.h"
#include "app/style/ToneLabel.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/Symbols.h"

#include "app/model/AppModel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The cloud glyph beside the title: decoration only.
class CloudMark final : public QWidget {
public:
    // The size is fixed because the painting below uses coordinates within a 16 by 16 square.
    explicit CloudMark(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Color::brandAccent().resolved(this);
        QPainterPath cloud;
        cloud.addEllipse(QRectF(1, 5, 7, 7));
        cloud.addEllipse(QRectF(4, 2, 8, 8));
        cloud.addEllipse(QRectF(8, 5, 7, 7));
        // Fills the gaps between the three circles along the flat bottom.
        cloud.addRect(QRectF(4.5, 8, 7, 4));
        // The shapes overlap, and a path's default odd-even fill would leave holes there;
        // simplified() merges them into one outline first.
        painter.fillPath(cloud.simplified(), accent);
        // The arrow takes the card's background colour, so it looks cut out of the cloud.
        QPen pen(Color::panelBackground().resolved(this), 1.4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        // Both strokes of the arrowhead end at the foot of the shaft, (8, 10.5).
        painter.drawLine(QPointF(6, 8.5), QPointF(8, 10.5));
        painter.drawLine(QPointF(10, 8.5), QPointF(8, 10.5));
    }
};

}  // namespace

SparseBanner::SparseBanner(AppModel& model, QUrl guideURL, QWidget* parent)
    : QWidget(parent), model_(model), guideURL_(std::move(guideURL)),
      open_([](const QUrl& url) { QDesktopServices::openUrl(url); }), title_(new ToneLabel(QString(), Color::textPrimary(), this)),
      message_(new ToneLabel(QString(), Color::textSecondary(), this))
{
    setObjectName(QStringLiteral("sparseBanner"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* cloud = new CloudMark(this);
    top->addWidget(cloud, 0, Qt::AlignTop);
    title_->setWordWrap(true);
    title_->setFont(ostrel::font(FontRole::calloutSemibold));
    // The stretch gives the title the spare width, which keeps the dismiss button at the right
    // edge.
    top->addWidget(title_, 1);
    auto* dismiss = new SymbolButton(QStringLiteral("xmark"), 16, 10, this);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] { model_.dismissSparseBanner(); });
    top->addSpacing(4);
    top->addWidget(dismiss, 0, Qt::AlignTop);
    layout->addLayout(top);

    message_->setWordWrap(true);
    message_->setFont(ostrel::font(FontRole::caption));
    layout->addWidget(message_);

    auto* link = new CopperLinkButton(QStringLiteral("How to turn it on"), this);
    link->setFont(ostrel::font(FontRole::captionMedium));
    connect(link, &QAbstractButton::clicked, this, [this] {
        // With no opener set, a click does nothing.
        if (open_)
            open_(guideURL_);
    });
    // The alignment keeps the link at its own width instead of stretching it, and its clickable
    // area, across the card.
    layout->addWidget(link, 0, Qt::AlignLeft);

    connect(&model_, &AppModel::listCompletenessChanged, this, &SparseBanner::follow);
    // The signal tells of later changes only, and the labels start out empty, so the first texts
    // are set here.
    follow();
}

void SparseBanner::follow()
{
    const Completeness& completeness = model_.listCompleteness();
    title_->setText(QString::fromStdString(SparseBannerText::title(completeness)));
    message_->setText(QString::fromStdString(SparseBannerText::message(completeness)));
}

int SparseBanner::heightForWidth(int width) const
{
    // Asks the layout how tall the wrapped texts get at this width; without such a dependence the
    // size hint's height serves for every width.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void SparseBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A one-pixel pen is centred on its path, so the half-pixel inset lets the border fill whole
    // pixels and stay inside the widget: at a width of 200 the path runs from 0.5 to 199.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, Color::panelBackground().resolved(this));
    painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
    painter.drawPath(card);
}

}  // namespace ostrel
