/*
 * Shows a running message count on a card while the history is being copied. The constructor
 * builds the card and note, hands them to the scaffold and puts in the first count; later counts
 * arrive through setMessageCount(). That method rolls the number only when it changed, and renews
 * the spoken line each time. shownCount_ remembers the last value so that the roll can go the
 * right way.
 */
#include "app/setup/DownloadingView.h"

#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupStagger.h"
#include "app/setup/SetupString.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/RollingNumber.h"
#include "app/style/SetupCard.h"
#include "app/style/Spinner.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace ostrel {

DownloadingView::DownloadingView(int64_t messageCount, SetupServices* services, QWidget* parent)
    : QWidget(parent), scaffold_(new OnboardingScaffold),
      count_(new RollingNumber(Color::textPrimary())), detail_(new QWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    auto* column = new QVBoxLayout(detail_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* card = new SetupCard(false);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(new Spinner(16));
    QFont countFont = count_->font();
    countFont.setPixelSize(15);
    countFont.setWeight(QFont::DemiBold);
    count_->setFont(countFont);
    row->addWidget(count_);
    row->addStretch(1);
    SetupStagger::enter(card, 1);
    column->addWidget(card, 0, Qt::AlignHCenter);
    auto* note = new SetupLabel(setupString("A long history can take a while. Ostrel opens your conversations when they arrive."),
                                12, QFont::Medium, Color::textSecondary());
    note->setCentered(true);
    SetupStagger::enter(note, 2);
    column->addWidget(note);

    OnboardingScaffold::Content content;
    content.title = QStringLiteral("Bringing your messages over");
    content.message = setupString("Messages in iCloud is copying your history to this Mac.");
    // Without services the page simply has no hero.
    if (services)
        content.hero = services->scenes.icloud;
    content.detail = detail_;
    scaffold_->setContent(std::move(content));
    // The first text is put in directly, as there is no earlier count to compare with. Storing
    // shownCount_ next makes the call after it skip the roll and only set the accessible name.
    count_->roll(countText(messageCount), RollingDigits::Direction::up, false);
    shownCount_ = messageCount;
    setMessageCount(messageCount);
}

void DownloadingView::setMessageCount(int64_t messageCount)
{
    // The direction needs the old count, so shownCount_ may be overwritten only after this.
    if (messageCount != shownCount_)
        count_->roll(countText(messageCount), RollingDigits::direction(shownCount_, messageCount));
    shownCount_ = messageCount;
    // Spinner, count and note are read together, as one line that keeps changing.
    detail_->setAccessibleName(countLine() + QLatin1Char(' ') +
                               setupString("A long history can take a while. Ostrel opens your conversations when they arrive."));
}

// Reads the text back from the rolling number, so setMessageCount() has to roll before it builds
// the accessible name from this.
QString DownloadingView::countLine() const
{
    return count_->digits().text();
}

// The number follows the default locale's grouping: 12345 reads "12,345 messages so far" in US
// English.
QString DownloadingView::countText(int64_t messageCount)
{
    return QLocale().toString(static_cast<qlonglong>(messageCount)) + QStringLiteral(" messages so far");
}

}  // namespace ostrel
