/*
 * Spells tour areas as strings and reads them back, with the switch as the single source of names.
 * TourAnchors stores these names on widgets and parses them again, so both directions must agree.
 */
#include "app/tourcore/TourTarget.h"

namespace ostrel {

QString tourTargetName(TourTarget target)
{
    switch (target) {
    case TourTarget::sidebar: return QStringLiteral("sidebar");
    case TourTarget::howMuch: return QStringLiteral("howMuch");
    case TourTarget::timeline: return QStringLiteral("timeline");
    case TourTarget::whichAI: return QStringLiteral("whichAI");
    case TourTarget::fit: return QStringLiteral("fit");
    case TourTarget::header: return QStringLiteral("header");
    case TourTarget::page: return QStringLiteral("page");
    case TourTarget::actionBar: return QStringLiteral("actionBar");
    case TourTarget::prompts: return QStringLiteral("prompts");
    case TourTarget::copy: return QStringLiteral("copy");
    }
    return {};
}

std::optional<TourTarget> tourTargetNamed(const QString& name)
{
    // Compares exactly, letter case included. An area left out of allTourTargets could be marked
    // but would not be found again.
    for (TourTarget target : allTourTargets)
        if (tourTargetName(target) == name)
            return target;
    return std::nullopt;
}

}  // namespace ostrel
