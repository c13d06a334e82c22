#include "app/shell/MenuState.h"

#include "ostrelkit/documents/ExportFormatName.h"

namespace ostrel {

namespace {

using C = MenuCommand;

// File ▸ Export As names a format as the action bar's export menu does, then asks where.
std::string exportAsTitle(ExportFormat format)
{
    return std::string(menuName(format)) + "\u2026";
}

}  // namespace

void MenuState::set(MenuCommand command, std::string title, bool enabled, bool checked)
{
    at(command) = MenuItemState{std::move(title), enabled, checked};
}

MenuState MenuState::of(const MenuInputs& in)
{
    MenuState state;
    const bool ready = in.ready();
    const bool open = in.conversationOpen();
    // The focused window's entry points, unusable under a sheet.
    const std::optional<MenuInputs::Window> window = in.sheetUp ? std::nullopt : in.window;
    const auto has = [&window](bool MenuInputs::Window::* entry) { return window && (*window).*entry; };

    state.set(C::about, "About Ostrel", true);
    state.set(C::support, "Support", true);
    state.set(C::checkForUpdates, "Check for Updates…", in.canCheckForUpdates);
    state.set(C::settings, "Settings…", true);
    state.set(C::quit, "Quit Ostrel", true);

    state.set(C::close, "Close", true);
    state.set(C::exportFile, "Export…", open);
    state.set(C::exportAs, "Export As", open);
    // The submenu's condition disables these; they carry none of their own.
    state.set(C::exportJsonl, exportAsTitle(ExportFormat::jsonl), true);
    state.set(C::exportPdf, exportAsTitle(ExportFormat::pdf), true);
    state.set(C::exportCsv, exportAsTitle(ExportFormat::csv), true);
    state.set(C::exportXlsx, exportAsTitle(ExportFormat::xlsx), true);
    state.set(C::exportDocx, exportAsTitle(ExportFormat::docx), true);
    state.set(C::exportAll, "Export All Conversations…", ready && !in.sheetUp);
    state.set(C::quickCopy, "Quick Copy…", ready && in.quickCopyAvailable);
    // Quick Copy's point is any app: where its key cannot be had there, the item offers none
    // rather than a key that works only in Ostrel's own windows, as Settings and the tour
    // show no key caps then. The key the desktop's own settings bind runs ostrel quick-copy.
    state.at(C::quickCopy).keyed = in.quickCopyKeyWorks;

    state.set(C::cut, "Cut", true);
    state.set(C::copy, "Copy", true);
    state.set(C::paste, "Paste", true);
    state.set(C::selectAll, "Select All", true);
    state.set(C::findMenu, "Find", true);
    state.set(C::find, "Find…", has(&MenuInputs::Window::find));
    state.set(C::searchConversations, "Search Conversations", has(&MenuInputs::Window::searchConversations));
    const bool canFind = has(&MenuInputs::Window::canFind);
    state.set(C::findNext, "Find Next", canFind && has(&MenuInputs::Window::findNext));
    state.set(C::findPrevious, "Find Previous", canFind && has(&MenuInputs::Window::findPrevious));
    state.set(C::useSelectionForFind, "Use Selection for Find", has(&MenuInputs::Window::useSelectionForFind));

    state.set(C::readingView, "Reading View", true, in.mode == MenuInputs::Mode::reading);
    state.set(C::rawText, "Raw Text", true, in.mode == MenuInputs::Mode::raw);
    state.set(C::inspector, in.showInspector ? "Hide Inspector" : "Show Inspector", ready);
    state.set(C::timeline, has(&MenuInputs::Window::timelineShown) ? "Hide Timeline" : "Show Timeline",
              has(&MenuInputs::Window::toggleTimeline));
    state.set(C::trimToFit, "Trim to Fit", has(&MenuInputs::Window::trimToFit));
    state.set(C::sidebar, in.sidebarShown.value_or(true) ? "Hide Sidebar" : "Show Sidebar", in.sidebarShown.has_value());

    state.set(C::copyOrSave, in.heroIsSave ? "Save for Upload…" : "Copy for " + in.targetName, open);
    state.set(C::writePrompt, "Write a Prompt…", open && !in.tourStepShowing);
    state.set(C::redactSelection, "Redact Selection", !in.sheetUp && in.selectionRedactable);
    // A redactable selection wins: at most one of the two is enabled.
    state.set(C::unredact, "Unredact", !in.sheetUp && in.unredactArmed && !in.selectionRedactable);
    state.set(C::redactAllFlagged, "Redact All Flagged", open && in.hasFlagged);
    state.set(C::reviewFlagged, "Review Flagged Items", has(&MenuInputs::Window::review));
    state.set(C::refresh, "Refresh", ready && !in.isRefreshing);

    state.set(C::showMain, "Ostrel", true);

    state.set(C::help, "Ostrel Help", true);
    state.set(C::whatsNew, "What’s New in Ostrel", in.whatsNewAvailable && in.onboardingComplete && !in.replayWelcome);
    state.set(C::showIntroduction, "Show Introduction", true);
    // A row the keys reached and not yet opened: what its page will offer is not known yet,
    // so its commands are offered and tested against that page once it is there.
    if (in.rowHeld && window)
        for (std::size_t at = 0; at < menuCommandCount; ++at)
            if (const auto command = static_cast<MenuCommand>(at); actsOnPage(command))
                state.at(command).enabled = true;
    return state;
}

bool MenuState::actsOnPage(MenuCommand command)
{
    switch (command) {
    case C::exportFile:
    case C::exportAs:
    case C::exportJsonl:
    case C::exportPdf:
    case C::exportCsv:
    case C::exportXlsx:
    case C::exportDocx:
    case C::find:
    case C::findNext:
    case C::findPrevious:
    case C::useSelectionForFind:
    case C::timeline:
    case C::trimToFit:
    case C::copyOrSave:
    case C::writePrompt:
    case C::redactAllFlagged:
    case C::reviewFlagged: return true;
    default: return false;
    }
}

}  // namespace ostrel
