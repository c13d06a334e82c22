// What each menu item does when chosen, and its keys.

#include "app/shell/MenuCommands.h"

#include "app/model/AppModel.h"
#include "app/page/PageShortcuts.h"
#include "app/reading/TranscriptDetail.h"
#include "app/shell/CloseKeyWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OstrelApp.h"
#include "app/shell/TextEditing.h"
#include "app/shell/ViewSettings.h"
#include "app/tour/TourController.h"

#include "ostrelkit/platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>

namespace ostrel {

namespace {

using C = MenuCommand;

std::optional<ExportFormat> formatOf(MenuCommand command)
{
    switch (command) {
    case C::exportJsonl: return ExportFormat::jsonl;
    case C::exportPdf: return ExportFormat::pdf;
    case C::exportCsv: return ExportFormat::csv;
    case C::exportXlsx: return ExportFormat::xlsx;
    case C::exportDocx: return ExportFormat::docx;
    default: return std::nullopt;
    }
}

// The focus widget's own text command (cut, copy, paste, selectAll), when it has one.
void sendToFocus(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

}  // namespace

QList<QKeySequence> MenuCommands::shortcuts(MenuCommand command)
{
    const auto keys = [](QKeyCombination combination) { return QList<QKeySequence>{QKeySequence(combination)}; };
    switch (command) {
    case C::settings: return keys(Qt::CTRL | Qt::Key_Comma);
    case C::quit: return keys(Qt::CTRL | Qt::Key_Q);
    case C::close: return keys(Qt::CTRL | Qt::Key_W);
    case C::exportFile: return keys(Qt::CTRL | Qt::Key_S);
    case C::exportAll: return keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    case C::quickCopy: return keys(Qt::META | Qt::ALT | Qt::Key_L);
    case C::cut: return keys(Qt::CTRL | Qt::Key_X);
    case C::copy: return keys(Qt::CTRL | Qt::Key_C);
    case C::paste: return keys(Qt::CTRL | Qt::Key_V);
    case C::selectAll: return keys(Qt::CTRL | Qt::Key_A);
    case C::find: return {PageShortcuts::find()};
    case C::searchConversations: return keys(Qt::CTRL | Qt::ALT | Qt::Key_F);
    case C::findNext: return keys(Qt::CTRL | Qt::Key_G);
    case C::findPrevious: return keys(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    case C::useSelectionForFind: return keys(Qt::CTRL | Qt::Key_E);
    case C::readingView: return {PageShortcuts::readingView()};
    case C::rawText: return {PageShortcuts::rawText()};
    case C::inspector: return {PageShortcuts::inspector()};
    case C::trimToFit: return {PageShortcuts::trimToFit()};
    case C::sidebar: return keys(Qt::META | Qt::CTRL | Qt::Key_S);
    case C::copyOrSave: return {PageShortcuts::copyOrSave()};
    case C::writePrompt: return keys(Qt::CTRL | Qt::ALT | Qt::Key_P);
    case C::redactSelection: return keys(Qt::CTRL | Qt::Key_Backspace);
    case C::unredact: return keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace);
    case C::refresh: return {PageShortcuts::refresh()};
    case C::showMain: return keys(Qt::CTRL | Qt::Key_0);
    case C::help: return {QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1)};
    default: return {};
    }
}

bool MenuCommands::outputCommand(MenuCommand command)
{
    switch (command) {
    case C::exportFile:
    case C::exportJsonl:
    case C::exportPdf:
    case C::exportCsv:
    case C::exportXlsx:
    case C::exportDocx:
    case C::copyOrSave: return true;
    default: return false;
    }
}

void MenuCommands::showMain()
{
    if (hooks_.showMain)
        hooks_.showMain();
}

void MenuCommands::run(MenuCommand command)
{
    // An editable text field keeps its editing keys, whatever the item's state.
    if ((command == C::redactSelection || command == C::unredact) && TextEditing::takesKeyEquivalent())
        return;
    // The conversation the user reached is the one the command is for: it opens, and the
    // command runs on its page once that page is there, tested then against its state.
    // An output waits only for the page of a conversation just opened (its road, copy or save,
    // is that page's); a render under way queues it in the model, which keeps its key press.
    // Whatever is given while earlier commands wait goes after them.
    const bool justOpened = model_.selectedID().has_value() && !model_.settleFacts().madeForSelection;
    // A Trim to Fit under way is about to change the page: what comes after it is for the
    // trimmed page.
    const bool waits = model_.heldSelection() || model_.awaitsSelection() || model_.trimInFlight() ||
                       (outputCommand(command) ? justOpened : !model_.isSettled());
    if (MenuState::actsOnPage(command) && waits) {
        model_.whenSelectionCurrent([self = QPointer<MenuCommands>(this), command] {
            if (self)
                self->run(command);
        });
        return;
    }
    // A key can come before the state caught up with a change: test the item again.
    refresh();
    if (!state_.enabled(command))
        return;
    switch (command) {
    case C::about:
        if (hooks_.about) {
            hooks_.about();
        } else {
            auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Ostrel"), QStringLiteral("Ostrel"),
                                        QMessageBox::Ok, QApplication::activeWindow());
            box->setInformativeText(QStringLiteral("Version ") + QStringLiteral(OSTREL_VERSION));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        }
        return;
    case C::support:
        if (hooks_.openUrl)
            hooks_.openUrl(OstrelApp::supportURL());
        else
            QDesktopServices::openUrl(OstrelApp::supportURL());
        return;
    case C::checkForUpdates:
        if (hooks_.checkForUpdates)
            hooks_.checkForUpdates();
        return;
    case C::settings:
        if (hooks_.showSettings)
            hooks_.showSettings();
        return;
    case C::quit:
        if (hooks_.quit)
            hooks_.quit();
        return;
    case C::showMain: showMain(); return;
    default: break;
    }
    runFile(command);
    runEdit(command);
    runView(command);
    runConversation(command);
    runHelp(command);
    refresh();
}

void MenuCommands::runFile(MenuCommand command)
{
    switch (command) {
    case C::close: CloseKeyWindow::run(model_, hooks_.beep ? hooks_.beep : [] { QApplication::beep(); }); return;
    case C::exportFile:
        showMain();
        model_.perform(PendingExport::download(), false);
        return;
    case C::exportAll:
        showMain();
        model_.beginExportAll();
        return;
    case C::quickCopy:
        if (hooks_.quickCopy)
            hooks_.quickCopy();
        return;
    default: break;
    }
    if (const std::optional<ExportFormat> format = formatOf(command)) {
        // The submenu's condition holds for its items too.
        if (!state_.enabled(C::exportAs))
            return;
        showMain();
        model_.perform(PendingExport::exportFile(*format), false);
    }
}

void MenuCommands::runEdit(MenuCommand command)
{
    switch (command) {
    case C::cut: sendToFocus("cut"); return;
    case C::copy: sendToFocus("copy"); return;
    case C::paste: sendToFocus("paste"); return;
    case C::selectAll: sendToFocus("selectAll"); return;
    case C::find:
    case C::searchConversations:
    case C::findNext:
    case C::findPrevious:
    case C::useSelectionForFind: runOnFocused(command); return;
    default: return;
    }
}

void MenuCommands::runOnFocused(MenuCommand command)
{
    const std::optional<MainWindowActions> window = MainWindow::focusedActions();
    if (!window || model_.activeSheet())
        return;
    const MainWindowActions::Action* entry = nullptr;
    switch (command) {
    case C::find: entry = &window->find; break;
    case C::searchConversations: entry = &window->searchConversations; break;
    case C::findNext: entry = &window->findNext; break;
    case C::findPrevious: entry = &window->findPrevious; break;
    case C::useSelectionForFind: entry = &window->useSelectionForFind; break;
    case C::timeline: entry = &window->toggleTimeline; break;
    case C::trimToFit: entry = &window->trimToFit; break;
    case C::reviewFlagged: entry = &window->review; break;
    default: return;
    }
    if (*entry)
        (*entry)();
}

void MenuCommands::runView(MenuCommand command)
{
    switch (command) {
    case C::readingView:
    case C::rawText: {
        const auto mode = command == C::rawText ? MenuInputs::Mode::raw : MenuInputs::Mode::reading;
        // Choosing the marked one changes nothing; the group keeps its check mark.
        if (MenuInputs::storedMode(settings_) == mode)
            return;
        settings_.setString(MenuInputs::transcriptModeKey, MenuInputs::rawValue(mode));
        if (hooks_.viewSettingsChanged)
            hooks_.viewSettingsChanged();
        return;
    }
    case C::inspector: {
        const bool show = !ViewSettings::showInspector(settings_);
        // Asked for in the main window, the inspector comes with the keyboard in it, so that a
        // reader who heard it come is in it.
        if (auto* main = qobject_cast<MainWindow*>(QApplication::activeWindow()); main != nullptr && show)
            for (TranscriptDetail* page : main->findChildren<TranscriptDetail*>())
                page->keyboardIntoInspectorNext();
        settings_.setBoolean(ViewSettings::inspectorKey, show);
        if (hooks_.viewSettingsChanged)
            hooks_.viewSettingsChanged();
        return;
    }
    case C::timeline:
    case C::trimToFit: runOnFocused(command); return;
    case C::sidebar:
        if (QWidget* sidebar = focusedSidebar())
            sidebar->setVisible(sidebar->isHidden());
        return;
    default: return;
    }
}

void MenuCommands::runConversation(MenuCommand command)
{
    switch (command) {
    case C::copyOrSave: {
        showMain();
        // The action reads the guard at its own moment, not the title that was shown.
        const bool save = currentInputs().heroIsSave;
        model_.perform(save ? PendingExport::download() : PendingExport::copy(), false);
        return;
    }
    case C::writePrompt:
        showMain();
        model_.writePrompt();
        return;
    case C::redactSelection:
        if (const std::optional<TextRange> range = model_.selectionOutputRange())
            model_.redact(*range, model_.selectionSource());
        return;
    case C::unredact:
        model_.unredactArmed();
        return;
    case C::redactAllFlagged:
        showMain();
        model_.redactAllDetected();
        return;
    case C::reviewFlagged: runOnFocused(command); return;
    case C::refresh: model_.refreshAll(); return;
    default: return;
    }
}

void MenuCommands::runHelp(MenuCommand command)
{
    switch (command) {
    case C::help:
        if (hooks_.showHelp)
            hooks_.showHelp();
        return;
    case C::whatsNew:
        showMain();
        model_.setShowingWhatsNew(true);
        return;
    case C::showIntroduction:
        if (hooks_.closeSettings)
            hooks_.closeSettings();
        TourController::replay(model_, [this] { showMain(); });
        return;
    default: return;
    }
}

}  // namespace ostrel
