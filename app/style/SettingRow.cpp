#include "app/style/SettingRow.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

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
    layout->setContentsMargins(16, vertical, 16, vertical);
    layout->setSpacing(12);
    if (symbol)
        layout->addWidget(new RowSymbol(*symbol), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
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
    painter.fillRect(QRect(inset_, 0, std::max(0, width() - inset_), 1), Color::panelBorder().resolved(this));
}

}  // namespace ostrel
