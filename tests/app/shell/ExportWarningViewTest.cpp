/*
 * Drives ExportWarningView by keys, clicks and accessibility queries, over a model that has
 * flagged items in its rendered text and an output waiting. The model carries the shared state:
 * tests set the pending export on it before building the view, and the view takes its words from
 * there. A choice in the card is then judged by what it leaves in the model and on the clipboard,
 * such as a cleared pending export or copied text. The last test measures legibility from grabbed
 * pixels instead.
 */
#include "app/shell/ExportWarningView.h"

#include "app/shell/OverlayHost.h"
#include "app/shell/ShellPalette.h"
#include "app/shell/ViewSettings.h"

#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/StaticTexts.h"
#include "app/style/ColorScheme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ostrel;

namespace {

// The warning over a model whose render still shows flagged items, with an output waiting.
class ExportWarningViewTest : public test::ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; this check keeps
        // the lines below from using a model that was not made ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(model->selectedID());
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>());
        model->setMeter(TokenMeter{.tokens = 40, .window = 1000, .targetLabel = "ChatGPT", .messageCount = 12});
        model->setPayloadText("The transcript.");
        model->setIsRenderingTranscript(false);
        flag(3);
    }

    // Marks are 4 long and start 10 apart, so flag(3) places them at 0, 10 and 20 without overlap.
    // The built result replaces the previous one whole: flag(1) after flag(3) leaves one mark, not
    // four.
    void flag(int count)
    {
        Transcript::RenderResultBuilder builder;
        for (int i = 0; i < count; ++i)
            builder.addHighlightMark({{i * 10, 4}, SecretCategory::password});
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(builder.finish()));
    }

    std::unique_ptr<ExportWarningView> show(PendingExport output)
    {
        model->setPendingExport(output);
        auto view = std::make_unique<ExportWarningView>(*model);
        view->resize(900, 700);
        view->show();
        return view;
    }
};

// The texts a screen reader meets under `node` as plain text: what it reads out of a dialog
// the keyboard enters, beside the dialog's name and the focused control.
std::vector<std::string> plainTexts(QAccessibleInterface* node)
{
    // A text with an accessibility relation, such as a label tied to a control, is left out of the
    // result.
    return test::staticTexts(node, [](QAccessibleInterface* text) { return text->relations().isEmpty(); });
}

}  // namespace

TEST_F(ExportWarningViewTest, ShowsTheModelsWordsReadAfresh)
{
    auto view = show(PendingExport::exportFile(ExportFormat::pdf));
    const QString heading = QStringLiteral("We found 3 things that look sensitive. Review before this leaves your computer.");
    EXPECT_EQ(view->heading()->text(), heading);
    EXPECT_EQ(view->goAheadButton()->text(), QStringLiteral("Export PDF anyway (3 unredacted)"));
    EXPECT_TRUE(view->redactAllButton()->isVisibleTo(view.get()));

    // The count is read afresh: one left reads in the singular, none leaves no "Redact all".
    flag(1);
    // The same view is checked with no event processing in between, so the new words must be in
    // place by the time flag returns.
    EXPECT_EQ(view->heading()->text(),
              QStringLiteral("We found 1 thing that looks sensitive. Review before this leaves your computer."));
    flag(0);
    EXPECT_FALSE(view->redactAllButton()->isVisibleTo(view.get()));
}

TEST_F(ExportWarningViewTest, OpensAsAModalDialogWithTheKeyboardOnReviewAndItsHeadingAndLineToRead)
{
    // Laid over a window as the main window lays it, from a field that had the keyboard.
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* slot = new OverlayHost(OverlayHost::Backdrop::none, &window);
    window.resize(900, 700);
    window.show();
    // The window is made active and the field focused first, so the later check shows that
    // presenting the card moved the keyboard, not that it started there.
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::OtherFocusReason);
    model->setPendingExport(PendingExport::copy());
    slot->present(std::make_unique<ExportWarningView>(*model));
    // The host was handed the view through the unique_ptr, so the test borrows it back; the
    // unchecked cast relies on the type presented just above.
    auto* view = static_cast<ExportWarningView*>(slot->content());

    EXPECT_EQ(QApplication::focusWidget(), view->reviewButton())
        << "the keyboard enters the card on its default button, so a reader speaks the card with it";
    QAccessibleInterface* backdrop = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->text(QAccessible::Name).isEmpty()) << "the backdrop says nothing of its own";
    EXPECT_FALSE(backdrop->state().focusable);
    EXPECT_FALSE(backdrop->state().focused) << "only Review says it has the keyboard";

    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(view->card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->role(), QAccessible::Dialog);
    EXPECT_TRUE(card->state().modal);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Sensitive data"));
    // The whole list is compared, so an extra plain text in the card, or these two in the other
    // order, fails.
    const std::vector<std::string> wanted = {
        "We found 3 things that look sensitive. Review before this leaves your computer.",
        "These stay in the text unless you redact them. You're the final reviewer."};
    EXPECT_EQ(plainTexts(card), wanted);
}

TEST_F(ExportWarningViewTest, ReturnReviewsEscapeAndTheBackdropCancel)
{
    {
        auto view = show(PendingExport::copy());
        QTest::keyClick(view->reviewButton(), Qt::Key_Return);
        EXPECT_FALSE(model->pendingExport());
        EXPECT_TRUE(ViewSettings::showInspector(model->defaults())) << "Review opens the inspector";
        // This is the first mark set by flag(3), at offset 0 with length 4.
        EXPECT_EQ(model->selectionOutputRange(), (TextRange{0, 4})) << "at the first flagged item";
        EXPECT_EQ(home.clipboard.readText().value_or(""), "");
    }
    {
        auto view = show(PendingExport::copy());
        // Escape is sent to the go-ahead button, not to Review, so cancelling must work from there
        // too and must not set off the copy.
        QTest::keyClick(view->goAheadButton(), Qt::Key_Escape);
        EXPECT_FALSE(model->pendingExport());
        EXPECT_EQ(home.clipboard.readText().value_or(""), "");
    }
    {
        auto view = show(PendingExport::copy());
        // In the 900 by 700 view, (5, 5) lies near the corner, outside the card. The point in the
        // next block is in the card's own coordinates, just below its top edge.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(model->pendingExport()) << "a click on the backdrop cancels";
    }
    {
        auto view = show(PendingExport::copy());
        QTest::mouseClick(view->card(), Qt::LeftButton, {}, QPoint(view->card()->width() / 2, 5));
        EXPECT_TRUE(model->pendingExport()) << "a click on the card is the card's";
    }
}

TEST_F(ExportWarningViewTest, GoAheadClosesThenCopiesAcknowledged)
{
    auto view = show(PendingExport::copy());
    view->goAheadButton()->click();
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(home.clipboard.readText().value_or(""), "The transcript.");

    auto redact = show(PendingExport::copy());
    redact->redactAllButton()->click();
    EXPECT_FALSE(model->pendingExport()) << "Redact all closes without the output";
}

namespace {

// Review and the go-ahead are read as words on their own fill: at 4.5:1 or more in both
// schemes, as every other main button of the window is.
TEST_F(ExportWarningViewTest, ReviewAndTheGoAheadReadInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        auto view = show(PendingExport::copy());
        applyWindowScheme(view.get(), scheme);
        // Events queued by the scheme change are handled before the buttons are grabbed, so the
        // pictures show the new colors.
        QCoreApplication::processEvents();
        for (QAbstractButton* button : {view->reviewButton(), view->goAheadButton()}) {
            const QImage picture = button->grab().toImage();
            // The middle band of the button, where the words stand on its fill.
            const QImage words = picture.copy(0, picture.height() / 4, picture.width(), picture.height() / 2);
            // The crop starts a quarter of the way down and keeps half the height: a picture 40
            // pixels high gives rows 10 to 29, which leaves the button's top and bottom edges out
            // of the measurement.
            const double contrast = test::inkContrast(words);
            EXPECT_GE(contrast, 4.5) << button->text().toStdString() << " reads at " << contrast << ":1";
        }
    }
}

}  // namespace
