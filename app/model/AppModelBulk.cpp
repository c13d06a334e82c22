// The model's side of Export All: the driver made with the model, and the inputs it reads.

#include "app/model/AppModel.h"

namespace ostrel {

std::unique_ptr<BulkExportDriver> AppModel::makeBulk()
{
    auto driver = std::make_unique<BulkExportDriver>(pools_, fileChooser_, [this] { return scheduler_.currentDate(); });
    driver->setInputs([self = QPointer<AppModel>(this)]() -> std::optional<BulkExportDriver::Inputs> {
        if (!self)
            return std::nullopt;
        return self->bulkInputs();
    });
    return driver;
}

BulkExportDriver::Inputs AppModel::bulkInputs() const
{
    BulkExportDriver::Inputs inputs;
    inputs.db = db_;
    inputs.conversations = conversations_;
    inputs.labels = resolvedLabels_;
    inputs.ownerNames = people_.ownerNames();
    inputs.settings = exportSettings();
    // Only a custom range narrows Export All; every other preset exports whole histories.
    if (preset_ == DatePreset::custom && customRange_)
        inputs.dateRange = Export::DateRange{customRange_->lower, customRange_->upper};
    inputs.saved = redactionStore_.snapshot();
    return inputs;
}

void AppModel::beginExportAll()
{
    if (conversations_.empty())
        return;
    bulk_->begin();
}

}  // namespace ostrel
