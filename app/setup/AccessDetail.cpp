/*
 * Builds the access page's card and keeps its status row in step with the access state. The
 * constructor lays out the instructions and the help line, then the status row, and ends in
 * setStatus(), which later updates go through as well. setStatus() picks the mark, the words and
 * their colour from the same two flags, so they cannot disagree. Show and hide events become
 * signals that tell the outside when the card is on screen.
 */
#include "app/setup/AccessDetail.h"

#include "app/setup/SetupLabel.h"
#include "app/setup/SetupStagger.h"
#include "app/setup/SetupSteps.h"
#include "app/setup/SetupString.h"
#include "app/setup/SetupSymbol.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/Spinner.h"
#include "app/tourcore/HelpLink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ostrel {

// The member widgets are made without a parent; adding them to the layouts below hands them to
// this card, which then deletes them.
AccessDetail::AccessDetail(bool granted, bool notYet, std::function<void()> learnMore, QWidget* parent)
    : QWidget(parent), status_(new SetupLabel({}, 12, QFont::Medium, Color::textSecondary())), statusRow_(new QWidget),
      spinner_(new Spinner(16)), mark_(new QWidget)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* instructions = new QWidget;
    auto* group = new QVBoxLayout(instructions);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    group->addWidget(new SetupSteps(AccessDetail::instructions()));
    auto* help = new QHBoxLayout;
    help->setSpacing(4);
    help->addStretch(1);
    auto* helpText = new SetupLabel(helpLine(), 12, QFont::Normal, Color::textSecondary());
    helpText->setWordWrap(false);
    help->addWidget(helpText);
    auto* link = new HelpLink(HelpTopic::fullDiskAccess, QStringLiteral("Learn more"));
    QFont small = QApplication::font();
    small.setPixelSize(12);
    link->setFont(small);
    // The callback may be empty, and calling an empty std::function would throw.
    connect(link, &QAbstractButton::clicked, this, [learnMore = std::move(learnMore)] {
        if (learnMore)
            learnMore();
    });
    help->addWidget(link);
    help->addStretch(1);
    group->addLayout(help);
    SetupStagger::enter(instructions, 1);
    column->addWidget(instructions);

    auto* row = new QHBoxLayout(statusRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    mark_->setFixedSize(16, 16);
    auto* marks = new QStackedLayout(mark_);
    marks->addWidget(spinner_);
    row->addWidget(mark_);
    status_->setWordWrap(false);
    row->addWidget(status_);
    row->addStretch(1);
    SetupStagger::enter(statusRow_, 2);
    column->addWidget(statusRow_);
    // Comes last because it needs the stacked layout that was just put on mark_.
    setStatus(granted, notYet);
}

void AccessDetail::setStatus(bool granted, bool notYet)
{
    auto* marks = static_cast<QStackedLayout*>(mark_->layout());
    // The check mark is made on the first grant and then kept, so a later return to waiting and
    // back reuses it.
    if (granted && !check_) {
        check_ = new DrawnSymbol(QStringLiteral("checkmark.circle.fill"), 0, Color::success(), 16);
        marks->addWidget(check_);
    }
    // The cast gives both arms one type; check_ is never null here when granted is true.
    marks->setCurrentWidget(granted ? static_cast<QWidget*>(check_) : spinner_);
    granted_ = granted;
    status_->setMarkedText(statusText(granted, notYet));
    status_->setColor(granted ? Color::textPrimary() : Color::textSecondary());
    // Read back from the label, so it has to follow setMarkedText().
    statusRow_->setAccessibleName(status_->plainText());
}

void AccessDetail::showEvent(QShowEvent* event)
{
    // Qt also sends show and hide events when the window is restored or minimized, so each signal
    // can come many times.
    QWidget::showEvent(event);
    emit appeared();
}

void AccessDetail::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit disappeared();
}

QString AccessDetail::status() const
{
    return status_->plainText();
}

QStringList AccessDetail::instructions()
{
    return {setupString("Click **Open System Settings**."), setupString("Turn on **Ostrel** in the Full Disk Access list."),
            setupString("If macOS asks, choose **Quit & Reopen**.")};
}

QString AccessDetail::helpLine()
{
    return setupString("Ostrel not in the list? Click + and choose Ostrel.");
}

QString AccessDetail::statusText(bool granted, bool notYet)
{
    if (granted)
        return QStringLiteral("Access is on. Opening Ostrel\u2026");
    if (notYet)
        return setupString("Not yet. Turn on Ostrel, then come back.");
    return QStringLiteral("Waiting for access. This page moves on by itself.");
}

}  // namespace ostrel
