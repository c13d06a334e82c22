/*
 * Checks which of two due sheets is shown, and that dismissing it leaves the other one due. Each
 * row sets up the sheets on the same model, closes the active one and reads what is left.
 */
#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Sheet = AppModel::ActiveSheet;

class ModelSheetsTest : public ReadyModelTest {};

TEST_F(ModelSheetsTest, ExportAllGoesBeforeWhatsNewAndIsDismissedAlone)
{
    struct Case {
        const char* name;
        bool exportAll;
        bool whatsNew;
        std::optional<Sheet> shown;
        // After the sheet was dismissed:
        bool exportAllLeft;
        bool whatsNewLeft;
    };
    const std::vector<Case> cases{
        {"nothing", false, false, std::nullopt, false, false},
        {"What's New", false, true, Sheet::whatsNew, false, false},
        {"Export All", true, false, Sheet::bulkExport, false, false},
        {"both", true, true, Sheet::bulkExport, false, true},
    };
    for (const Case& c : cases) {
        // Closing What's New writes this setting, so it is removed before each row; otherwise an
        // earlier row's value would be taken for this one's.
        home.settings.remove("whatsNew.seenVersion");
        model->setWhatsNewPending(c.whatsNew);
        model->setShowingWhatsNew(c.whatsNew);
        if (c.exportAll)
            model->beginExportAll();
        ASSERT_EQ(model->bulk().phase().has_value(), c.exportAll) << c.name;
        EXPECT_EQ(model->activeSheet(), c.shown) << c.name;

        // Only the sheet on screen is closed. In the "both" row that is Export All, so What's New
        // stays pending and its seen version is not written.
        model->setActiveSheet(std::nullopt);
        EXPECT_EQ(model->bulk().phase().has_value(), c.exportAllLeft) << c.name;
        EXPECT_EQ(model->showingWhatsNew(), c.whatsNewLeft) << c.name;
        EXPECT_EQ(model->whatsNewPending(), c.whatsNewLeft) << c.name << ": a due sheet stays due until it is closed";
        EXPECT_EQ(home.settings.string("whatsNew.seenVersion").has_value(), c.whatsNew && !c.whatsNewLeft) << c.name;
        model->setShowingWhatsNew(false);
    }
}

}  // namespace
}  // namespace ostrel::test
