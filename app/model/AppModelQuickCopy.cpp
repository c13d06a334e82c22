// Quick Copy borrowing the model from the main window, and the sheet over the main page.

#include "app/model/AppModel.h"
#include "app/model/WhatsNewStore.h"

namespace ostrel {
namespace {

constexpr std::string_view tourSeenKey = "tour.seenVersion";

}  // namespace

void AppModel::beginQuickCopy()
{
    // A second begin keeps the first place: that one is the main window's.
    if (!quickCopyReturn_)
        setQuickCopyReturn(QuickCopyReturn{selectedID_, preset_, customRange_});
}

void AppModel::endQuickCopy(bool restore)
{
    if (!quickCopyReturn_)
        return;
    const QuickCopyReturn saved = *quickCopyReturn_;
    setQuickCopyReturn(std::nullopt);

    bool restoreScope = false;
    if (saved.id == selectedID_)
        restoreScope = restore && (preset_ != saved.preset || customRange_ != saved.customRange);
    else if (!restore) {
        // The main window takes the visitor's conversation; the earlier one's undo steps
        // would act on a conversation no longer open.
        removeUndoActions();
    } else {
        setScopeToKeep(saved.id);
        select(saved.id);
        restoreScope = true;
    }
    if (restoreScope) {
        if (preset_ != saved.preset)
            setPreset(saved.preset);
        assignCustomRange(saved.customRange);
        // Right after a new selection the extraction is still running; it keeps this scope.
        if (fullRecords().empty())
            setScopeToKeep(saved.id);
        else
            recompute();
    }
    rememberPlace();
}

std::optional<AppModel::ActiveSheet> AppModel::activeSheet() const
{
    if (bulkSheetOpen())
        return ActiveSheet::bulkExport;
    if (showingWhatsNew_)
        return ActiveSheet::whatsNew;
    if (showingContactsSheet_)
        return ActiveSheet::contacts;
    return std::nullopt;
}

void AppModel::setActiveSheet(std::optional<ActiveSheet> sheet)
{
    // Sheets are raised through their own state; only a dismissal comes this way.
    if (sheet)
        return;
    if (bulkSheetOpen())
        dismissBulkSheet();
    else if (showingWhatsNew_)
        dismissWhatsNew(false);
    else if (showingContactsSheet_)
        dismissContactsSheet();
}

void AppModel::dismissWhatsNew(bool showTour)
{
    setShowingWhatsNew(false);
    if (!whatsNewPending_)
        return;
    setWhatsNewPending(false);
    defaults_.setString(WhatsNewStore::seenVersionKey, whatsNewVersion);
    // Declining the tour here also stops it being offered; accepting leaves the key to the
    // tour, which sets it when finished or skipped. The settings store has no integers.
    if (!showTour)
        defaults_.setString(tourSeenKey, "1");
}

bool AppModel::bulkSheetOpen() const { return bulk_->phase().has_value(); }

void AppModel::dismissBulkSheet() { bulk_->dismiss(); }

}  // namespace ostrel
