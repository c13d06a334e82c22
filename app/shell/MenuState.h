#pragma once

// The menu bar's titles, enabled states and check marks as one value, worked out from the
// menu inputs alone: every item is always present, and only its title and enabled state
// change. The Undo and Redo items follow UndoMenuState instead.

#include "app/shell/MenuInputs.h"

#include <array>
#include <cstddef>
#include <string>

namespace ostrel {

enum class MenuCommand {
    // The application menu
    about,
    support,
    checkForUpdates,
    settings,
    quit,
    // File
    close,
    exportFile,
    exportAs,
    exportJsonl,
    exportPdf,
    exportCsv,
    exportXlsx,
    exportDocx,
    exportAll,
    quickCopy,
    // Edit
    cut,
    copy,
    paste,
    selectAll,
    findMenu,
    find,
    searchConversations,
    findNext,
    findPrevious,
    useSelectionForFind,
    // View
    readingView,
    rawText,
    inspector,
    timeline,
    trimToFit,
    sidebar,
    // Conversation
    copyOrSave,
    writePrompt,
    redactSelection,
    unredact,
    redactAllFlagged,
    reviewFlagged,
    refresh,
    // Window
    showMain,
    // Help
    help,
    whatsNew,
    showIntroduction,
};

inline constexpr std::size_t menuCommandCount = static_cast<std::size_t>(MenuCommand::showIntroduction) + 1;

struct MenuItemState {
    std::string title;
    bool enabled = false;
    bool checked = false;
    // Whether the item shows and answers its keys.
    bool keyed = true;
    bool operator==(const MenuItemState&) const = default;
};

class MenuState {
public:
    static MenuState of(const MenuInputs& inputs);
    // Whether the command acts on the open conversation's page: given while a row the keys
    // reached waits to open, it is for that row and waits for its page.
    static bool actsOnPage(MenuCommand command);

    const MenuItemState& operator[](MenuCommand command) const { return items_[static_cast<std::size_t>(command)]; }
    bool enabled(MenuCommand command) const { return (*this)[command].enabled; }
    const std::string& title(MenuCommand command) const { return (*this)[command].title; }

    bool operator==(const MenuState&) const = default;

private:
    MenuItemState& at(MenuCommand command) { return items_[static_cast<std::size_t>(command)]; }
    void set(MenuCommand command, std::string title, bool enabled, bool checked = false);

    std::array<MenuItemState, menuCommandCount> items_;
};

}  // namespace ostrel
