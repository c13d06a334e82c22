#include "app/shell/LoadingPhase.h"

#include "app/style/Color.h"
#include "app/style/Spinner.h"
#include "app/style/ToneLabel.h"

#include <QApplication>
#include <QVBoxLayout>

namespace ostrel {

LoadingPhase::LoadingPhase(const QString& text, QWidget* parent)
    : QWidget(parent), label_(new ToneLabel(text, Color::textSecondary()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);
    auto* spinnerFrame = new QWidget;
    spinnerFrame->setFixedHeight(32);
    auto* spinnerLayout = new QHBoxLayout(spinnerFrame);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(new Spinner, 0, Qt::AlignCenter);
    layout->addWidget(spinnerFrame);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    layout->addStretch(1);
    // A screen reader reads the screen's one line in the label itself, once: the screen
    // around it carries no name of its own.
}

void LoadingPhase::setText(const QString& text)
{
    label_->setText(text);
}

QString LoadingPhase::text() const
{
    return label_->text();
}

}  // namespace ostrel
