#pragma once

// The calibration of a page's byte-based fit estimate against the model's measured token
// count. The factor belongs to the conversation on screen: it is taken again whenever the
// conversation, its timeline, the range, the AI, the plan or the measurement changes, and
// only from a measurement of the scope shown, never from one that a render is replacing.

#include <optional>

class QObject;

namespace ostrel {

class AppModel;
class PageChrome;

namespace FitCalibration {

// The factor the model's state gives now: none without a timeline, while a render is
// under way (the meter still measures the previous scope or conversation), or when the
// estimate cannot be compared with the meter.
std::optional<double> ratio(const AppModel& model);

// Sets the chrome's ratio from `ratio(model)` when it gives one; the chrome keeps its
// factor otherwise.
void calibrate(const AppModel& model, PageChrome& chrome);

// Calibrates now and after every change of what the factor depends on, for as long as
// `context` lives.
void follow(AppModel& model, PageChrome& chrome, QObject* context);

}  // namespace FitCalibration

}  // namespace ostrel
