/*
 * Drives the prompts settings widget the way a user would, with clicks and keys, and checks the
 * outcome in the widgets, the prompt bank and the undo stack. Two further tests measure painted
 * pixels in the light and the dark scheme, for the plus button and for the circles of the kind
 * choices. The bank has to be filled before the view is shown when a test wants an editor from the
 * start, because with no saved prompts there is none until the plus is clicked.
 */
#include "app/prompts/PromptsSettingsView.h"

#include "app/prompts/PromptEditor.h"
#include "app/prompts/PromptField.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/ControlEdge.h"
#include "app/support/MenuScheme.h"

#include "ostrelkit/prompts/PromptBank.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class PromptsSettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        home.settingsUndoStack = &undo;
        model = home.makeModel();
    }
    PromptsSettingsView& show()
    {
        // Each call builds a new view in place of the last one. Making it the active window and
        // handling the waiting events lets the focus checks see a settled state.
        view = std::make_unique<PromptsSettingsView>(*model, home.scheduler, &undo);
        view->resize(820, 540);
        view->show();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
        return *view;
    }
    void save(std::initializer_list<const char*> names)
    {
        std::vector<SavedPrompt> prompts;
        for (const char* name : names)
            prompts.push_back(SavedPrompt::make(name, "Some text", PromptKind::holistic, Date{1.7e9}));
        model->promptBank().commit(prompts);
    }
    QLabel* noPrompts() const
    {
        // The label lies over the list, as a child of its viewport. It is found by its text, and
        // null means that there is no such label at all, which is not the same as a hidden one.
        for (QLabel* label : view->savedList()->viewport()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("No prompts yet"))
                return label;
        return nullptr;
    }

    // The view is declared last and so destroyed first, while the model, the scheduler and the
    // undo stack it was given still exist.
    ModelHome home;
    QUndoStack undo;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PromptsSettingsView> view;
};

TEST_F(PromptsSettingsViewTest, WithNoSavedPromptsThePlusButtonOpensAFocusedEditor)
{
    PromptsSettingsView& tab = show();
    ASSERT_TRUE(noPrompts());
    EXPECT_TRUE(noPrompts()->isVisible());
    EXPECT_FALSE(tab.deleteButton()->isEnabled());
    EXPECT_EQ(tab.addButton()->toolTip(), tab.addButton()->accessibleName());
    EXPECT_EQ(tab.addButton()->accessibleName(), QStringLiteral("Write a new prompt"));
    EXPECT_FALSE(tab.editor());

    tab.addButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(tab.editor());
    EXPECT_FALSE(noPrompts()->isVisible());
    EXPECT_TRUE(tab.deleteButton()->isEnabled());
    // The click puts the keyboard into the text and not the name, which stays empty and shows its
    // placeholder.
    EXPECT_TRUE(tab.editor()->textField()->hasFocus());
    EXPECT_EQ(tab.editor()->nameField()->placeholderText(), QStringLiteral("New Prompt"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("New Prompt"));
}

// The list's plus is drawn in the text's ink of either scheme, readable on its card, never
// in a desktop icon's own colours.
TEST_F(PromptsSettingsViewTest, ThePlusIsDrawnInTheTextsInkOfEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        view = std::make_unique<PromptsSettingsView>(*model, home.scheduler, &undo);
        // The scheme is given before the view is first shown, so the picture holds no trace of
        // another one.
        giveScheme(*view, scheme);
        view->resize(820, 540);
        view->show();
        QApplication::processEvents();
        QToolButton* plus = view->addButton();
        // Grabs the button's area out of the whole view, which brings in the card behind it; the
        // contrast below needs both the ink and its background.
        const QImage picture = view->grab(QRect(plus->mapTo(view.get(), QPoint(0, 0)), plus->size())).toImage();
        int blue = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y).toHsv();
                // Adds 1 for each pixel that is clearly blue. Pure blue has hue 240 and full
                // saturation and counts, while greys have hue -1 in Qt and never do, so black or
                // white ink on a grey card leaves the sum at 0.
                blue += colour.hue() >= 190 && colour.hue() <= 250 && colour.saturationF() > 0.35;
            }
        EXPECT_EQ(blue, 0) << "the plus is drawn in a desktop icon's blue";
        const double contrast = inkContrast(picture);
        EXPECT_GE(contrast, 4.5) << "the plus reads at " << contrast << ":1";
    }
}

// The editor's choice of kind shows each circle's edge at 3:1 on its card, chosen or not, in
// either scheme.
TEST_F(PromptsSettingsViewTest, TheKindChoicesShowTheirEdgesInEitherScheme)
{
    PromptsSettingsView& tab = show();
    // The bank is empty, so the editor with its kind choices exists only after a prompt has been
    // added.
    tab.addButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(tab.editor());
    const QList<QAbstractButton*> choices = tab.editor()->kinds()->buttons();
    // At least two choices, so that the loop below has something to measure and sees one that is
    // not chosen.
    ASSERT_GE(choices.size(), 2);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        giveScheme(tab, scheme);
        // Here the same view changes scheme while it is open, so the waiting events are handled
        // before anything is measured.
        QApplication::processEvents();
        for (QAbstractButton* choice : choices) {
            const double edge = indicatorEdgeContrast(*choice);
            EXPECT_GE(edge, 3.0) << (scheme == ColorScheme::dark ? "dark" : "light") << ", "
                                 << choice->text().toStdString() << (choice->isChecked() ? " (chosen)" : "")
                                 << ": the edge shows at " << edge << ":1";
        }
    }
}

TEST_F(PromptsSettingsViewTest, TypingThenClickingAnotherRowIsOneStepAndTheDeleteKeyDeletes)
{
    save({"A", "B"});
    PromptsSettingsView& tab = show();
    ASSERT_TRUE(tab.editor());
    QLineEdit* name = tab.editor()->nameField();
    name->setFocus();
    // Puts the cursor behind the "A" without selecting it, so the keys add to the name and give
    // "Alpha"; typed over a selection they would leave "lpha".
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("lpha"));
    EXPECT_EQ(model->promptBank().prompts().front().name, "Alpha");
    EXPECT_EQ(undo.count(), 0);

    // visualRect gives viewport coordinates, which is why the click goes to the viewport and not
    // to the list itself.
    const QRect second = tab.savedList()->visualRect(tab.savedList()->model()->index(1, 0));
    QTest::mouseClick(tab.savedList()->viewport(), Qt::LeftButton, {}, second.center());
    // The click on the second row closes the typing batch; until then the new name was in the bank
    // but on no undo step.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Edit Prompt"));
    EXPECT_EQ(tab.state().selectedSaved()->name, "B");

    tab.savedList()->setFocus();
    // Backspace deletes the selected row just as Delete would. B was the last one, so the
    // selection falls back to the prompt now called Alpha.
    QTest::keyClick(tab.savedList(), Qt::Key_Backspace);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Prompt"));
    ASSERT_EQ(model->promptBank().prompts().size(), 1u);
    EXPECT_EQ(tab.state().selectedSaved()->name, "Alpha");

    const QRect builtin = tab.ostrelList()->visualRect(tab.ostrelList()->model()->index(0, 0));
    QTest::mouseClick(tab.ostrelList()->viewport(), Qt::LeftButton, {}, builtin.center());
    EXPECT_FALSE(tab.deleteButton()->isEnabled());
    EXPECT_TRUE(tab.savedList()->selectionModel()->selectedIndexes().isEmpty()) << "the saved list shows no highlight";
    // The saved list has the keyboard again but no selected row, so the key must not fall back on
    // the prompt selected there before.
    tab.savedList()->setFocus();
    QTest::keyClick(tab.savedList(), Qt::Key_Delete);
    EXPECT_EQ(model->promptBank().prompts().size(), 1u) << "Delete does nothing while a built-in prompt is selected";
}

}  // namespace
}  // namespace ostrel::test
