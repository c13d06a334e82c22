/*
 * Prepares texts for the setup and database screens: platform wording, the date of the terms in
 * the reader's language, and a report on a database whose schema does not fit. A terms version
 * that cannot be read as a date is shown as it stands, so termsDate() has no error to report.
 */
#include "app/setup/SetupTexts.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <QString>
#include <QSysInfo>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace ostrel {

std::string setupText(std::string_view original)
{
    return std::string(platformText(original));
}

std::string termsDate(std::string_view version, const icu::Locale& locale)
{
    const std::string fallback(version);
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is parsed in a fixed locale, so the user's language has no say in how a version
    // is read; `locale` shapes only the output.
    icu::SimpleDateFormat parser(icu::UnicodeString("yyyy-MM-dd"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return fallback;
    // Strict parsing refuses a 30 February, which a lenient parser would roll over into March.
    parser.setLenient(false);
    icu::ParsePosition position(0);
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(version.data(), static_cast<int32_t>(version.size())));
    const UDate date = parser.parse(source, position);
    // The error index is -1 unless parsing failed. The second test demands the whole text: a valid
    // date with one letter after it stops at 10 of 11 and falls back.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return fallback;
    // The parser read the date as midnight in the process's zone; the long form is written
    // in the same zone, so the day never moves.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
    if (!format)
        return fallback;
    icu::UnicodeString written;
    format->format(date, written);
    std::string text;
    written.toUTF8String(text);
    return text;
}

std::string termsDate(std::string_view version)
{
    return termsDate(version, icu::Locale::getDefault());
}

std::string unsupportedDiagnostics(const std::vector<SchemaProblem>& problems, std::string_view systemLine)
{
    std::string text = "Ostrel: unsupported Messages database\n";
    text += systemLine;
    text += "\nMissing schema:";
    // With no problems the text ends in a line break after the heading; otherwise each problem
    // opens its own bulleted line and none follows the last.
    if (problems.empty())
        return text + "\n";
    for (const SchemaProblem& problem : problems)
        text += "\n  \u2022 " + problem.description();
    return text;
}

std::string systemLine()
{
    return "Linux: " + QSysInfo::prettyProductName().toStdString();
}

}  // namespace ostrel
