#pragma once

// The words of the tour's cards: each step's sentence, heading and spoken text.

#include "app/tour/TourController.h"
#include "app/tour/TourStep.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

struct TourCopy {
    // The Quick Copy shortcut as one text ("Super+Alt+L").
    static QString shortcutText(const QStringList& keys);
    // The step's sentence. `chipOnScreen`: a flagged item is visible in the transcript;
    // `heroIsSave`: the main button saves a file instead of copying; `quickCopy`: the Quick
    // Copy shortcut, whether it is registered and whether a tray icon can open the panel.
    static QString sentence(TourStep step, bool chipOnScreen, bool heroIsSave,
                            const TourController::QuickCopy& quickCopy);
    // The card's heading; `targetName` is the chosen AI's.
    static QString title(TourStep step, bool heroIsSave, const QString& targetName);
    // The first line over the first step's heading; none on other steps.
    static std::optional<QString> intro(TourStep step, TourController::Audience audience);
    // What a screen reader reads of the card's text block.
    static QString spoken(const std::optional<QString>& intro, const QString& title, TourStep step,
                          const QString& sentence);
    // The Quick Copy card's text block, read as one.
    static QString quickCopySpoken(const QString& sentence);
    // The step counter ("2 of 7").
    static QString counter(TourStep step);
};

}  // namespace ostrel
