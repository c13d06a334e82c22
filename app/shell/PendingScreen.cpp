/*
 * Centres a title over a message: the stretches above and below the two labels share the spare
 * height, so the pair stays in the middle at any size. The labels themselves hold the texts, and
 * title() and message() read them back. An empty message hides its label, which then takes no room
 * in the layout.
 */
#include "app/shell/PendingScreen.h"

#include "app/style/ToneLabel.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

PendingScreen::PendingScreen(const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), title_(new ToneLabel(title, Color::textPrimary())),
      message_(new ToneLabel(message, Color::textSecondary()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addStretch(1);
    title_->setFont(ostrel::font(FontRole::headline));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    message_->setFont(ostrel::font(FontRole::body));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addStretch(1);
    // Comes after addWidget has given the label a parent: showing a parentless widget would open
    // it as a separate window.
    message_->setVisible(!message.isEmpty());
}

void PendingScreen::setContent(const QString& title, const QString& message)
{
    title_->setText(title);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

void PendingScreen::setBackground(std::optional<DynamicColor> color)
{
    background_ = std::move(color);
    update();
}

void PendingScreen::paintEvent(QPaintEvent*)
{
    if (!background_)
        return;
    QPainter painter(this);
    // Resolved at each paint for this widget, not once when the colour is set.
    painter.fillRect(rect(), background_->resolved(this));
}

QString PendingScreen::title() const
{
    return title_->text();
}

QString PendingScreen::message() const
{
    return message_->text();
}

}  // namespace ostrel
