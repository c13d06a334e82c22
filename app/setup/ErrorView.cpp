#include "app/setup/ErrorView.h"

#include "app/model/AppModel.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupServices.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int errorMargin = 40;
// The message's measure, and the picture's widest.
constexpr int messageWidest = 420;

}  // namespace

ErrorView::ErrorView(const QString& title, const QString& message, AppModel& model, SetupServices* services,
                     QWidget* parent)
    : QWidget(parent), title_(new SetupLabel({}, 22, QFont::DemiBold, Color::textPrimary())),
      message_(new SetupLabel({}, 13, QFont::Normal, Color::textSecondary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(errorMargin, errorMargin, errorMargin, errorMargin);
    // The texts take their widths from the screen's (fitTexts), never the other way round.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(16);
    column->addStretch(1);
    if (services && services->scenes.empty) {
        if (QWidget* scene = services->scenes.empty(180, true)) {
            scene->setFixedHeight(180);
            scene->setMaximumWidth(messageWidest);
            column->addWidget(scene, 0, Qt::AlignHCenter);
        }
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    // A wrapping label placed by alignment gets the size of its hint, a guess made before
    // its text is known: the texts get their whole column, centre their lines, and are as
    // tall as their text at that width (setContent).
    title_->setCentered(true);
    message_->setCentered(true);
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
    fitTexts();
}

void ErrorView::fitTexts()
{
    // The message wraps within its measure; the title takes one line wherever the screen has
    // the room for it, and wraps only inside the screen's margins.
    const int room = std::max(1, width() - 2 * errorMargin);
    const QFontMetricsF metrics(title_->font());
    const int titleWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(title_->accessibleName()))) + 2;
    title_->setFixedWidth(std::min(titleWidth, room));
    message_->setFixedWidth(std::min(messageWidest, room));
    for (SetupLabel* label : {title_, message_})
        label->setMinimumHeight(label->heightForWidth(label->width()));
}

void ErrorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTexts();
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
