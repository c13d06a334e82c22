/*
 * Stacks captioned rows of widgets in one vertical layout, each addRow call appending below the
 * last, and paints the window background behind them.
 */
#include "tools/shots/Gallery.h"

#include "app/style/Color.h"
#include "app/style/SectionLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel::shots {

Gallery::Gallery(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(24, 20, 24, 24);
    rows_->setSpacing(8);
}

void Gallery::addRow(const QString& caption, std::initializer_list<QWidget*> widgets)
{
    rows_->addSpacing(6);
    if (!caption.isEmpty())
        rows_->addWidget(new SectionLabel(caption, this));
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    for (QWidget* widget : widgets)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the widgets stay packed at the left, 16 px apart, instead of
    // being spread out.
    row->addStretch(1);
    rows_->addLayout(row);
}

void Gallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel::shots
