#include "app/page/FitCalibration.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"

#include "ostrelkit/fit/FitEstimate.h"

namespace ostrel::FitCalibration {

std::optional<double> ratio(const AppModel& model)
{
    if (!model.timeline() || model.isRenderingTranscript())
        return std::nullopt;
    return FitEstimate::calibrate(model.fitInputs(), *model.timeline());
}

void calibrate(const AppModel& model, PageChrome& chrome)
{
    if (const std::optional<double> factor = ratio(model))
        chrome.setRatio(*factor);
}

void follow(AppModel& model, PageChrome& chrome, QObject* context)
{
    // The meter and the timeline of a newly opened conversation arrive one after the other,
    // and a new range or AI re-measures: each of them may complete the pair.
    for (auto signal : {&AppModel::meterChanged, &AppModel::timelineChanged, &AppModel::selectedIDChanged,
                        &AppModel::presetChanged, &AppModel::customRangeChanged, &AppModel::conversationSpanChanged,
                        &AppModel::targetChanged, &AppModel::planChanged, &AppModel::isRenderingTranscriptChanged})
        QObject::connect(&model, signal, context, [&model, &chrome] { calibrate(model, chrome); });
    calibrate(model, chrome);
}

}  // namespace ostrel::FitCalibration
