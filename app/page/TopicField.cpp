#include "app/page/TopicField.h"

#include "app/model/AppModel.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPen>

namespace ostrel {

TopicField::TopicField(AppModel& model, QWidget* parent) : MaterialChip(parent), model_(model), field_(new QLineEdit)
{
    setObjectName(QStringLiteral("topicField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->addWidget(field_);
    field_->setObjectName(QStringLiteral("topic"));
    field_->setPlaceholderText(QStringLiteral("Topic"));
    field_->setAccessibleName(QStringLiteral("Prompt topic"));
    field_->setFrame(false);
    field_->setFixedWidth(fieldWidth);
    field_->setFont(ostrel::font(FontRole::body));
    // The plain style: no box of its own on the chip.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    applyColors();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setFillInTopic(text.toStdString()); });
    connect(&model_, &AppModel::fillInTopicChanged, this, &TopicField::showTopic);
    showTopic();
}

void TopicField::applyColors()
{
    QPalette colors = field_->palette();
    colors.setColor(QPalette::Text, Color::textPrimary().resolved(this));
    colors.setColor(QPalette::PlaceholderText, Color::textSecondary().resolved(this));
    if (colors != field_->palette())
        field_->setPalette(colors);
}

void TopicField::paintEvent(QPaintEvent* event)
{
    // The chip is drawn before its field: the field's words take the scheme the window has now.
    applyColors();
    MaterialChip::paintEvent(event);
}

void TopicField::paintEdge(QPainter& painter, const QRectF& rect)
{
    // A field, not a label: the kit's control edge around the chip, at 3:1 on the capsule.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ControlColors::outline().resolved(this), 1));
    const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    painter.restore();
}

void TopicField::showTopic()
{
    const QString topic = QString::fromStdString(model_.fillInTopic());
    if (field_->text() != topic)
        field_->setText(topic);
}

}  // namespace ostrel
