#include "app/shell/ExportWarningView.h"

#include "app/shell/ViewSettings.h"

#include "app/model/AppModel.h"
#include "app/model/ExportWarningDialog.h"
#include "app/style/BrandFont.h"
#include "app/style/ButtonKeys.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/SurfacePainter.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int emblemSide = 84;
// The dialog's type: its line under the heading and its buttons are a size of their own.
QFont sized(FontRole role, int pixelSize, QFont::Weight weight)
{
    QFont font = ostrel::font(role);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
constexpr int emblemRowHeight = emblemSide;
constexpr int emblemGap = 18;

// The dialog's own button: a full-width rounded rectangle in one of three kinds.
class DialogButton final : public QAbstractButton {
public:
    enum class Kind { primary, neutral, destructive };

    DialogButton(const QString& text, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
    {
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(sized(FontRole::body, 15, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Return on a focused button is that button: the card's Return (Review) is for the rest.
        ButtonKeys::install(*this);
    }

    void setSymbol(const QString& symbol) { symbol_ = symbol; }

    QSize sizeHint() const override { return {200, fontMetrics().height() + 2 * 14}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.85);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor accent = Color::brandAccent().resolved(scheme);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(shape, 13, 13);
        QColor text;
        switch (kind_) {
        case Kind::primary: {
            SurfacePainter::paintShadow(painter, shape, 13, {Color::brandAccent().opacity(0.28).resolved(scheme), 8, {0, 3}});
            // The accent deepened just as far as the white words read on it, as on the hero.
            const QColor deep = ControlColors::underWhiteLabel(accent, 0.06);
            QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
            fill.setColorAt(0, blended(deep, Qt::white, 0.06));
            fill.setColorAt(1, deep);
            painter.fillPath(path, fill);
            text = DynamicColor(PaletteColor::white).resolved(scheme);
            break;
        }
        case Kind::neutral:
            painter.fillPath(path, Color::panelBackground().resolved(scheme));
            painter.setPen(QPen(Color::panelBorder().resolved(scheme), 1));
            painter.drawPath(path);
            text = Color::textPrimary().resolved(scheme);
            break;
        case Kind::destructive: {
            // The red as words on the card, its tint under them kept light enough to read.
            const QColor ink = ControlColors::overInk().resolved(scheme);
            QColor fill = ink;
            fill.setAlphaF(0.06f);
            painter.fillPath(path, fill);
            QColor border = ink;
            border.setAlphaF(0.28f);
            painter.setPen(QPen(border, 1));
            painter.drawPath(path);
            text = ink;
            break;
        }
        }
        if (hasFocus()) {
            painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(-1, -1, 1, 1), 14, 14);
        }
        painter.setFont(font());
        const double textWidth = fontMetrics().horizontalAdvance(this->text());
        const double symbolWidth = symbol_.isEmpty() ? 0 : 16 + 6;
        const double left = shape.center().x() - (textWidth + symbolWidth) / 2;
        if (!symbol_.isEmpty())
            Symbols::paint(painter, QRectF(left, shape.center().y() - 8, 16, 16), symbol_, text);
        painter.setPen(text);
        painter.drawText(QRectF(left + symbolWidth, shape.top(), textWidth + 1, shape.height()), Qt::AlignCenter,
                         this->text());
    }

private:
    Kind kind_;
    QString symbol_;
};

// The card: the window background on a rounded shape with a hairline and a deep shadow.
class Card final : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("exportWarning"));
        setAccessibleName(QStringLiteral("Sensitive data"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QRectF shape = QRectF(rect()).adjusted(30, 16, -30, -44);
        SurfacePainter::paintShadow(painter, shape, 28, {QColor(0, 0, 0, 56), 30, {0, 14}});
        QPainterPath path;
        path.addRoundedRect(shape, 28, 28);
        painter.fillPath(path, Color::windowBackground().resolved(scheme));
        painter.setPen(QPen(Color::panelBorder().opacity(0.6).resolved(scheme), 1));
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 27.5, 27.5);
    }
};

// The decorative shield-and-eye emblem between two small stars; hidden from screen readers.
class Emblem final : public QWidget {
public:
    explicit Emblem(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QPointF centre(width() / 2.0, (height() - emblemGap) / 2.0);
        const QRectF disc(centre.x() - emblemSide / 2.0, centre.y() - emblemSide / 2.0, emblemSide, emblemSide);
        QRadialGradient glow(centre, 44);
        glow.setFocalRadius(6);
        glow.setColorAt(0, Color::brandAccent().opacity(0.22).resolved(scheme));
        glow.setColorAt(1, Color::panelBackground().opacity(0.55).resolved(scheme));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(disc);
        const QColor accent = Color::brandAccent().resolved(scheme);
        Symbols::paint(painter, QRectF(centre.x() - 26, centre.y() - 26, 52, 52), QStringLiteral("shield"), accent);
        Symbols::paint(painter, QRectF(centre.x() - 10.5, centre.y() - 13, 21, 21), QStringLiteral("eye"),
                       Color::panelBackground().resolved(scheme));
        const QColor star = Color::brandAccent().opacity(0.55).resolved(scheme);
        const double offset = emblemSide / 2.0 + 18 + 6;
        Symbols::paint(painter, QRectF(centre.x() - offset - 6, centre.y() - 6, 12, 12), QString::fromLatin1(Symbols::sparkles), star);
        Symbols::paint(painter, QRectF(centre.x() + offset - 6, centre.y() - 6, 12, 12), QString::fromLatin1(Symbols::sparkles), star);
    }
};

// The card, a modal dialog to screen readers: the page under it takes no clicks while it is
// up, which a dialog role alone does not say.
QWidget* makeCard(QWidget* parent)
{
    auto* card = new Card(parent);
    markAsDialog(card);
    return card;
}

// Its ink is resolved at every paint, so a change of scheme while the card is up shows at once.
QLabel* wrappedLabel(const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new ToneLabel(QString(), color, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

}  // namespace

ExportWarningView::ExportWarningView(AppModel& model, std::function<void()> showInspector, QWidget* parent)
    : QWidget(parent), model_(model), showInspector_(std::move(showInspector)), card_(makeCard(this))
{
    setObjectName(QStringLiteral("exportWarningBackdrop"));
    setAttribute(Qt::WA_NoMousePropagation);

    // The card's shape sits inside room for its shadow.
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(30 + 28, 16 + 30, 30 + 28, 44 + 26);
    layout->setSpacing(0);
    emblem_ = new Emblem(card_);
    layout->addWidget(emblem_);
    // The emblem's gap goes with it.
    emblem_->setContentsMargins(0, 0, 0, emblemGap);
    emblem_->setFixedHeight(emblemRowHeight + emblemGap);
    heading_ = wrappedLabel(BrandFont::face(fontSpec(FontRole::brandTitle).pixelSize), Color::textPrimary(), card_);
    heading_->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading_);
    layout->addSpacing(10);
    auto* message = wrappedLabel(sized(FontRole::body, 14, QFont::Normal), Color::textSecondary(), card_);
    message->setText(QString::fromUtf8(ExportWarningDialog::message.data(),
                                       static_cast<qsizetype>(ExportWarningDialog::message.size())));
    layout->addWidget(message);
    layout->addSpacing(22);

    using Kind = DialogButton::Kind;
    const auto text = [](std::string_view words) {
        return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
    };
    review_ = new DialogButton(text(ExportWarningDialog::reviewTitle), Kind::primary, card_);
    review_->setObjectName(QStringLiteral("review"));
    redactAll_ = new DialogButton(text(ExportWarningDialog::redactAllTitle), Kind::neutral, card_);
    redactAll_->setObjectName(QStringLiteral("redactAll"));
    auto* goAhead = new DialogButton(QString(), Kind::destructive, card_);
    goAhead->setSymbol(QStringLiteral("exclamationmark.triangle"));
    goAhead_ = goAhead;
    goAhead_->setObjectName(QStringLiteral("goAhead"));
    cancel_ = new DialogButton(text(ExportWarningDialog::cancelTitle), Kind::neutral, card_);
    cancel_->setObjectName(QStringLiteral("cancel"));
    for (QAbstractButton* button : {review_, redactAll_, goAhead_, cancel_}) {
        layout->addWidget(button);
        if (button != cancel_)
            layout->addSpacing(10);
    }
    card_->setFixedWidth(cardWidth + 2 * 30);

    connect(review_, &QAbstractButton::clicked, this, &ExportWarningView::review);
    connect(redactAll_, &QAbstractButton::clicked, this, [this] { model_.redactAllDetected(); });
    connect(goAhead_, &QAbstractButton::clicked, this, [this] { ExportWarningDialog::goAhead(model_); });
    connect(cancel_, &QAbstractButton::clicked, this, &ExportWarningView::cancel);
    for (auto signal : {&AppModel::pendingExportChanged, &AppModel::renderedResultChanged, &AppModel::redactionsChanged,
                        &AppModel::selectedPromptChanged, &AppModel::fillInTopicChanged})
        connect(&model_, signal, this, &ExportWarningView::refresh);
    refresh();
}

void ExportWarningView::review()
{
    model_.defaults().setBoolean(ViewSettings::inspectorKey, true);
    // The stored setting alone changes nothing on screen: the page and the View menu would
    // part ways, the menu offering to hide an inspector that is not there.
    if (showInspector_)
        showInspector_();
    model_.reviewFirstSecret();
}

void ExportWarningView::cancel()
{
    ExportWarningDialog::cancel(model_);
}

void ExportWarningView::refresh()
{
    const int count = ExportWarningDialog::count(model_);
    heading_->setText(QString::fromStdString(ExportWarningDialog::titleText(count)));
    goAhead_->setText(QString::fromStdString(ExportWarningDialog::goAheadTitle(model_.pendingExport(), count)));
    redactAll_->setVisible(ExportWarningDialog::offersRedactAll(model_));
    placeCard();
}

void ExportWarningView::placeCard()
{
    // The heading and the line wrap: the card is as tall as its width needs. In a window too
    // short for it the emblem, an ornament, gives its room to the words and the answers.
    emblem_->show();
    card_->layout()->invalidate();
    if (card_->heightForWidth(card_->width()) > height()) {
        emblem_->hide();
        card_->layout()->invalidate();
    }
    const int wanted = card_->heightForWidth(card_->width());
    card_->resize(card_->width(), wanted > 0 ? wanted : card_->sizeHint().height());
    card_->move((width() - card_->width()) / 2, (this->height() - card_->height()) / 2);
}

void ExportWarningView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: cancel(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: review(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void ExportWarningView::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere on the backdrop cancels; the card keeps its own clicks.
    if (!card_->geometry().contains(event->position().toPoint())) {
        cancel();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ExportWarningView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 36));
}

void ExportWarningView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void ExportWarningView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeCard();
    // The keyboard lands on Review, inside the card, and the layer itself never holds it:
    // entering the dialog from the page, a screen reader says the card's name, its heading
    // and its line before the button (Orca reads a dialog's plain labels as it enters one).
    // Return and Escape come up from the buttons to the layer. An announcement of the heading
    // on top of that would cut the reading off.
    review_->setFocus(Qt::OtherFocusReason);
}

}  // namespace ostrel
