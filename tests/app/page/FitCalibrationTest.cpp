/*
 * Checks the factor that scales the page's fit estimate against an independent answer: the fit
 * command run as a separate process on the same database, target, plan and contacts. A
 * conversation is selected, the model is left to settle, and only then are the chrome's ratio and
 * the model's meter and timeline read. The other tests cover when no factor may be given, and that
 * a page header keeps the chrome's ratio current without the test asking for it.
 */
#include "app/page/FitCalibration.h"
#include "app/page/PageChrome.h"
#include "app/page/PageHeader.h"

#include "app/support/AppTestSupport.h"

#include "ostrelkit/fit/FitEstimate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <unicode/calendar.h>

using namespace ostrel;

namespace {

// The page's fit calibration against what the command-line fit says of the same
// conversation and settings.
class FitCalibrationTest : public test::ReadyModelTest {
protected:
    // The conversations with the most messages, largest first.
    std::vector<std::string> largest(size_t count) const
    {
        // Sorts a copy, so the model's own order stays as it was. Conversations with equal counts
        // may come out in either order.
        std::vector<Conversation> sorted = model->conversations();
        std::sort(sorted.begin(), sorted.end(),
                  [](const Conversation& a, const Conversation& b) { return a.messageCount > b.messageCount; });
        std::vector<std::string> ids;
        // Returns fewer ids than asked when the model holds fewer, so callers that index the
        // result assert its size first.
        for (size_t i = 0; i < std::min(count, sorted.size()); ++i)
            ids.push_back(sorted[i].id);
        return ids;
    }

    // Takes target and plan from the model at the time of the call, so the model must already be
    // settled on `id`. A run that prints no valid JSON gives an empty object.
    QJsonObject kitFit(const std::string& id) const
    {
        QProcess kit;
        kit.start(QStringLiteral(OSTREL_KIT_PATH),
                  {QStringLiteral("fit"), QString::fromStdString(home.chatDB().string()), QString::fromStdString(id),
                   QStringLiteral("--target"), QString::fromStdString(model->target().id), QStringLiteral("--plan"),
                   QString::fromStdString(model->plan().plan), QStringLiteral("--contacts"),
                   QString::fromStdString(home.contactsFile().string())});
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(kit.waitForFinished(120'000));
        EXPECT_EQ(kit.exitCode(), 0) << kit.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(kit.readAllStandardOutput()).object();
    }
};

}  // namespace

TEST_F(FitCalibrationTest, TheFactorFollowsTheConversationOnScreen)
{
    const std::vector<std::string> ids = largest(3);
    ASSERT_EQ(ids.size(), 3u);
    PageChrome chrome;
    QObject context;
    FitCalibration::follow(*model, chrome, &context);

    UErrorCode status = U_ZERO_ERROR;
    // The caller owns the calendar ICU creates, and the status must hold no error before the call.
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    ASSERT_TRUE(U_SUCCESS(status));
    // Each conversation opened after another one: its factor, its dots and its trimmed range
    // are those of the command line, never of the conversation before.
    for (const std::string& id : {ids[0], ids[1], ids[2], ids[0]}) {
        model->select(id);
        home.settle();
        ASSERT_EQ(model->selectedID(), id);
        ASSERT_TRUE(model->meter());
        ASSERT_TRUE(model->timeline());
        const QJsonObject fit = kitFit(id);
        // The ratios compare only if both sides measured the same payload, so a different token
        // count ends the test here.
        ASSERT_EQ(fit.value(QStringLiteral("tokens")).toInteger(), model->meter()->tokens) << id;
        EXPECT_NEAR(chrome.ratio(), fit.value(QStringLiteral("ratio")).toDouble(), 1e-9) << id;

        const FitInputs inputs = model->fitInputs();
        // Built with the chrome's ratio, so a factor left from the previous conversation would
        // show in the verdicts below too.
        const FitEstimate estimate{inputs, *model->timeline(), chrome.ratio()};
        const QJsonObject suggestions = fit.value(QStringLiteral("suggestions")).toObject();
        const QJsonObject presets = suggestions.value(QStringLiteral("presets")).toObject();
        for (const DatePreset preset : {DatePreset::all, DatePreset::year, DatePreset::thirtyDays}) {
            const QJsonValue said = presets.value(QString::fromUtf8(rawValue(preset)));
            const std::optional<bool> shown = estimate.fits(preset);
            // No estimate on the page must pair with a JSON null; the guard below keeps an empty
            // optional from being read.
            EXPECT_EQ(shown.has_value(), !said.isNull()) << id << " " << rawValue(preset);
            if (shown && !said.isNull()) {
                EXPECT_EQ(*shown, said.toBool()) << id << " " << rawValue(preset);
            }
        }
        // Compares only whether a trimmed range exists, not its dates.
        EXPECT_EQ(estimate.trimmedRange(*calendar).has_value(), !suggestions.value(QStringLiteral("trimToFit")).isNull())
            << id;
    }
}

TEST_F(FitCalibrationTest, NoFactorIsTakenWhileARenderReplacesTheMeter)
{
    model->select(largest(1).front());
    home.settle();
    ASSERT_TRUE(FitCalibration::ratio(*model));
    model->setIsRenderingTranscript(true);
    EXPECT_EQ(FitCalibration::ratio(*model), std::nullopt);
    // Rendering is switched off again first, so that the missing timeline alone accounts for the
    // second empty result.
    model->setIsRenderingTranscript(false);
    model->setTimeline(std::nullopt);
    EXPECT_EQ(FitCalibration::ratio(*model), std::nullopt);
}

TEST_F(FitCalibrationTest, ThePageHeaderCalibratesForEachConversationItShows)
{
    const std::vector<std::string> ids = largest(2);
    ASSERT_EQ(ids.size(), 2u);
    QWidget window;
    PageChrome chrome;
    new PageHeader(*model, chrome, {}, &window);
    window.show();
    for (const std::string& id : {ids[0], ids[1]}) {
        model->select(id);
        home.settle();
        const std::optional<double> wanted = FitCalibration::ratio(*model);
        ASSERT_TRUE(wanted) << id;
        // Exact equality, since neither number has passed through JSON text as in the comparison
        // with the command.
        EXPECT_EQ(chrome.ratio(), *wanted) << id;
    }
}
