#include "app/style/SettingRow.h"

#include "app/style/CapsuleButton.h"
#include "app/style/CapsuleMetrics.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// How far a row's content stands in from the card's sides.
constexpr int rowPadding = 16;
// Where a hairline between rows ends, as far in as the rows' content.
constexpr int trailingPadding = rowPadding;

// A symbol beside a title: decoration only, so it takes no name.
class RowSymbol : public QWidget {
public:
    explicit RowSymbol(QString name) : name_(std::move(name)) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(1.5, 1.5, 13, 13), name_, Color::textSecondary().resolved(this));
    }

private:
    QString name_;
};

}  // namespace

SettingRow::SettingRow(const QString& title, std::optional<QString> detail, std::optional<QString> symbol,
                       QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control)
{
    auto* layout = new QHBoxLayout(this);
    const int vertical = detail ? 12 : 9;
    // A capsule button keeps room around its capsule for its shadow: the row gives up that
    // much of its own margins, so the capsule lines up with the other rows' controls and the
    // row is as tall as theirs. The texts keep the row's margins.
    const QMargins room = qobject_cast<CapsuleButton*>(control) != nullptr ? CapsuleMetrics::shadowRoom() : QMargins();
    const int top = std::max(0, vertical - room.top());
    const int bottom = std::max(0, vertical - room.bottom());
    layout->setContentsMargins(rowPadding, top, std::max(0, rowPadding - room.right()), bottom);
    layout->setSpacing(12);
    if (symbol)
        layout->addWidget(new RowSymbol(*symbol), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, vertical - top, 0, vertical - bottom);
    texts->setSpacing(2);
    // The title and its detail stay together, centred, in a row a tall control heightens.
    texts->addStretch(1);
    auto* titleLabel = new ToneLabel(title, Color::textPrimary());
    titleLabel->setFont(ostrel::font(FontRole::rowTitle));
    // A title longer than its column wraps like the detail, so the row never widens its card
    // past the column's edge.
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (detail) {
        detail_ = new ToneLabel(*detail, Color::textSecondary());
        detail_->setFont(ostrel::font(FontRole::detail));
        detail_->setWordWrap(true);
        texts->addWidget(detail_);
    }
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    layout->addSpacing(16 - layout->spacing() > 0 ? 16 - layout->spacing() : 0);
    if (control_ != nullptr)
        layout->addWidget(control_, 0, Qt::AlignVCenter | Qt::AlignRight);
    setMinimumHeight(detail ? 48 : 40);
}

void SettingRow::setDetail(const QString& detail)
{
    if (detail_ != nullptr)
        detail_->setText(detail);
}

QString SettingRow::detail() const
{
    return detail_ != nullptr ? detail_->text() : QString();
}

RowDivider::RowDivider(int inset, QWidget* parent) : QWidget(parent), inset_(inset)
{
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(inset_, 0, std::max(0, width() - inset_ - trailingPadding), 1),
                     Color::panelBorder().resolved(this));
}

}  // namespace ostrel
