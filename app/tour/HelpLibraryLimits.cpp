// The fit article, written from the AI target catalogue so that it lists the limits the
// fit check really uses.

#include "app/platform/QtStrings.h"
#include "app/tour/HelpLibrary.h"

#include "ostrelkit/base/DateSkeleton.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/platform/PlatformTexts.h"

#include <unicode/numfmt.h>

#include <memory>

namespace ostrel::HelpLibrary {

namespace {

// Both types hold 16-bit UTF-16 units, so the buffer is read without conversion. The length is
// passed because the buffer need not end in a null, and QString makes its own copy, so `text` may
// go away afterwards.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString platform(const char* text)
{
    const std::string_view reworded = platformText(text);
    return QString::fromUtf8(reworded.data(), static_cast<qsizetype>(reworded.size()));
}

// "October 16, 2026" in US English: month name, day and year in the locale's order.
QString longDay(Date date)
{
    return qtString(dateBySkeleton(date, "yMMMMd"));
}

}  // namespace

QString tokens(int64_t count)
{
    constexpr int64_t million = 1'000'000;
    // Integer division drops the remainder: 128,500 gives "128K", and a count below 1,000 gives
    // "0K".
    if (count < million)
        return QString::number(count / 1000) + QLatin1Char('K');
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(status));
    // Without an ICU format, three significant digits and a plain decimal point stand in:
    // 1,050,000 still gives "1.05M", while 12,340,000 gives "12.3M".
    if (U_FAILURE(status))
        return QString::number(static_cast<double>(count) / million, 'g', 3) + QLatin1Char('M');
    // No forced decimals and at most two: 1,000,000 becomes "1M", and 1,048,576 rounds to "1.05M"
    // in US English.
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(2);
    icu::UnicodeString text;
    format->format(static_cast<double>(count) / static_cast<double>(million), text);
    return fromIcu(text) + QLatin1Char('M');
}

HelpArticle limitsArticle(const TargetCatalog& catalog)
{
    HelpArticle article{HelpTopic::aiLimits, QStringLiteral("How Ostrel checks the fit"), QStringLiteral("ruler"), {}};
    // build does not reword this article, so the paragraph that names the Mac goes through
    // platform here.
    article.paragraphs.append(platform(
        "Ostrel counts your transcript in tokens, the units an AI reads. It counts on this Mac and sends nothing. It "
        "uses about one token for every 3 bytes of text. For most messages, the AI counts fewer, so the estimate is on "
        "the safe side."));
    article.paragraphs.append(QStringLiteral(
        "Each AI limits how much you can paste in one message, and the limit depends on your plan. These are the limits "
        "Ostrel uses. K means thousand tokens, and M means million."));
    // One paragraph per target, in catalogue order. Tiers Free at 16,000 and Pro at 128,000 with a
    // file limit of 200,000 read "Free 16K, Pro 128K. As a file: 200K." after the name. The
    // asterisks around the name come in a pair, which HelpArticleView::styled needs to draw it
    // bold.
    for (const ContextTarget& target : catalog.targets) {
        QStringList plans;
        for (const PlanTier& tier : target.pasteTiers)
            plans.append(QString::fromStdString(tier.plan) + QLatin1Char(' ') + tokens(tier.window));
        article.paragraphs.append(QStringLiteral("**") + QString::fromStdString(target.name) + QStringLiteral(":** ") +
                                  plans.join(QStringLiteral(", ")) + QStringLiteral(". As a file: ") +
                                  tokens(target.apiContext) + QLatin1Char('.'));
    }
    article.paragraphs.append(
        QStringLiteral("**As a file** is the limit for **Save for Upload**. A file can hold much more than one pasted message."));
    article.paragraphs.append(
        QStringLiteral("To choose your plan, click the plan at the end of the fit line, such as **Free plan**."));
    const QString closing =
        QStringLiteral("AI companies change their limits. Ostrel gets the new limits when you update the app.");
    // The date is optional in the catalogue; without one the sentence about the last check is left
    // out and the closing text stands alone.
    article.paragraphs.append(catalog.updated
                                  ? QStringLiteral("Ostrel last checked these limits on ") + longDay(*catalog.updated) +
                                        QStringLiteral(". ") + closing
                                  : closing);
    return article;
}

}  // namespace ostrel::HelpLibrary
