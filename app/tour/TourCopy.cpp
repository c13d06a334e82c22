/*
 * Builds the strings for a tour card, both shown and read aloud, from the step and a few
 * arguments, and keeps no state between calls. The sentence, the heading and the optional intro
 * are made separately, then passed back in as plain arguments to be joined into one spoken text.
 * Step numbers are the enum's raw value plus one, so reordering the enum changes the numbers the
 * user sees and hears.
 */
#include "app/tour/TourCopy.h"

#include "ostrelkit/platform/PlatformTexts.h"


namespace ostrel {

namespace {

QString platform(const char* text, bool trayAvailable)
{
    // The view's length is passed along, so the text need not end in a null, and fromUtf8 copies
    // the bytes.
    const std::string_view shown = trayAvailable ? platformText(text) : platformTextWithoutTray(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace

QString TourCopy::shortcutText(const QStringList& keys)
{
    // The keys come in the order the hot key names them ("Meta", "Alt", "L").
    return keys.join(QLatin1Char('+'));
}

QString TourCopy::sentence(TourStep step, bool chipOnScreen, bool heroIsSave, const TourController::QuickCopy& quickCopy)
{
    switch (step) {
    case TourStep::who: return QStringLiteral("Pick a conversation. Search finds names and messages.");
    case TourStep::howMuch: return QStringLiteral("Choose how much to send. Drag the timeline for exact dates.");
    case TourStep::whichAI: return QStringLiteral("Pick your AI. Ostrel tells you if it fits, and what to trim.");
    case TourStep::read:
        // No-break spaces keep "card numbers" and "one to hide it" on one line each.
        return chipOnScreen ? QStringLiteral("Read before you send. Ostrel flags card\u00A0numbers and passwords. "
                                             "Click one\u00A0to\u00A0hide\u00A0it.")
                            : QStringLiteral("Read before you send. Ostrel flags card numbers and passwords.");
    case TourStep::prompts: return QStringLiteral("Add a prompt, or write your own. Save the ones you use often.");
    case TourStep::copy:
        return heroIsSave ? QStringLiteral("Too long to paste. Save a file, then upload it to a new chat.")
                          : QStringLiteral("Copy, then paste into a new chat.");
    case TourStep::quickCopy:
        // Keys "Super", "Alt", "L" give "Press Super+Alt+L, type a name, press Return."
        if (quickCopy.works)
            return QStringLiteral("Quick Copy works from any app. Press ") + shortcutText(quickCopy.keys) +
                   QStringLiteral(", type a name, press Return.");
        return platform("Quick Copy works from any app. Open it from the menu bar, type a name, press Return.",
                        quickCopy.trayAvailable);
    }
    // Reached only by a value with no case above; spoken() leaves an empty sentence out.
    return {};
}

QString TourCopy::title(TourStep step, bool heroIsSave, const QString& targetName)
{
    switch (step) {
    case TourStep::who: return QStringLiteral("Who");
    case TourStep::howMuch: return QStringLiteral("How much");
    case TourStep::whichAI: return QStringLiteral("Which AI");
    case TourStep::read: return QStringLiteral("Read and protect");
    case TourStep::prompts: return QStringLiteral("Prompts");
    // The + binds tighter than the ?:, so the target's name joins the copy heading only.
    case TourStep::copy: return heroIsSave ? QStringLiteral("Save for Upload") : QStringLiteral("Copy for ") + targetName;
    case TourStep::quickCopy: return QStringLiteral("Quick Copy");
    }
    return {};
}

std::optional<QString> TourCopy::intro(TourStep step, TourController::Audience audience)
{
    // No value rather than an empty string: spoken() tests for a value, and an empty part would
    // put a stray space before the heading.
    if (step != TourStep::who)
        return std::nullopt;
    if (audience == TourController::Audience::existing)
        return QStringLiteral("Ostrel has a new look. Here is where everything lives.");
    return QStringLiteral("Here is how Ostrel works.");
}

QString TourCopy::spoken(const std::optional<QString>& intro, const QString& title, TourStep step, const QString& sentence)
{
    QStringList parts;
    if (intro)
        parts << *intro;
    // A raw value of 1 with a count of 7 reads ", step 2 of 7." after the heading. The full stop
    // makes the heading a sentence of its own.
    parts << title + QStringLiteral(", step ") + QString::number(rawValue(step) + 1) + QStringLiteral(" of ") +
                 QString::number(tourStepCount) + QLatin1Char('.');
    if (!sentence.isEmpty())
        parts << sentence;
    return parts.join(QLatin1Char(' '));
}

QString TourCopy::quickCopySpoken(const QString& sentence)
{
    // The heading is written out here, so it has to be kept the same as the one title() gives for
    // this step.
    return QStringLiteral("Quick Copy, step ") + QString::number(rawValue(TourStep::quickCopy) + 1) +
           QStringLiteral(" of ") + QString::number(tourStepCount) + QStringLiteral(". ") + sentence;
}

QString TourCopy::counter(TourStep step)
{
    return QString::number(rawValue(step) + 1) + QStringLiteral(" of ") + QString::number(tourStepCount);
}

}  // namespace ostrel
