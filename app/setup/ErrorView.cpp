#include "app/setup/ErrorView.h"

#include "app/model/AppModel.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupServices.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"

#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace ostrel {

ErrorView::ErrorView(const QString& title, const QString& message, AppModel& model, SetupServices* services,
                     QWidget* parent)
    : QWidget(parent), title_(new SetupLabel({}, 22, QFont::DemiBold, Color::textPrimary())),
      message_(new SetupLabel({}, 13, QFont::Normal, Color::textSecondary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    column->addStretch(1);
    if (services && services->scenes.empty) {
        if (QWidget* scene = services->scenes.empty(180, true)) {
            scene->setFixedHeight(180);
            scene->setMaximumWidth(420);
            column->addWidget(scene, 0, Qt::AlignHCenter);
        }
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    // A wrapping label placed by alignment gets the size of its hint, a guess made before
    // its text is known: the texts get their whole column, centre their lines, and are as
    // tall as their text at that width (setContent).
    title_->setCentered(true);
    title_->setFixedWidth(420);
    message_->setCentered(true);
    message_->setFixedWidth(420);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(title_, 0, Qt::AlignHCenter);
    texts->addWidget(message_, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addSpacing(4);
    auto* retry = new HeroButton(QStringLiteral("Try Again"), Color::brandAccent());
    tryAgain_ = retry;
    connect(retry, &QAbstractButton::clicked, this, [model = QPointer<AppModel>(&model)] {
        if (model)
            model->start();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, retry, &QAbstractButton::click);
    setContent(title, message);
}

void ErrorView::setContent(const QString& title, const QString& message)
{
    title_->setText(title.toHtmlEscaped());
    title_->setAccessibleName(title);
    message_->setText(message.toHtmlEscaped());
    message_->setAccessibleName(message);
    for (SetupLabel* label : {title_, message_})
        label->setMinimumHeight(label->heightForWidth(label->width()));
}

QString ErrorView::title() const
{
    return title_->accessibleName();
}

QString ErrorView::message() const
{
    return message_->accessibleName();
}

void ErrorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel
