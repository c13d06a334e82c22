/*
 * Stacks two labels that paint their own text in a column without margins. The constructor passes
 * the first detail through setDetail, so the second line is filled and hidden in one place.
 */
#include "app/style/PanelHeading.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

// A label whose colour is resolved for the window's scheme at each paint.
class PanelHeading::Line : public QLabel {
public:
    Line(const QString& text, FontRole role, DynamicColor color, QWidget* parent)
        : QLabel(text, parent), color_(std::move(color))
    {
        // paintEvent draws the raw string, so the size hint must measure it as plain text too, not
        // as guessed rich text.
        setTextFormat(Qt::PlainText);
        setFont(ostrel::font(role));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color_.resolved(this));
        painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
    }

private:
    DynamicColor color_;
};

PanelHeading::PanelHeading(const QString& title, std::optional<QString> detail, QWidget* parent)
    : QWidget(parent),
      title_(new Line(title, FontRole::headline, Color::textPrimary(), this)),
      detail_(new Line(QString(), FontRole::caption, Color::textSecondary(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(title_);
    layout->addWidget(detail_);
    setDetail(std::move(detail));
}

void PanelHeading::setDetail(std::optional<QString> detail)
{
    detail_->setText(detail.value_or(QString()));
    // Hidden, the line takes neither height nor spacing in the layout; an empty string still
    // counts as a detail.
    detail_->setVisible(detail.has_value());
}

}  // namespace ostrel
