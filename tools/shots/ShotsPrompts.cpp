// Prompt editing: the capped field with its count, the composer in its states, the prompt
// menu with and without a one-off prompt, and the Prompts tab of Settings.

#include "ostrelkit/contacts/AddressBook.h"
#include "tools/shots/Screen.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/page/PromptMenu.h"
#include "app/prompts/PromptCount.h"
#include "app/prompts/PromptField.h"
#include "app/prompts/PromptMenuItems.h"
#include "app/prompts/PromptsSettingsView.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>

namespace ostrel::shots {
namespace {

// A model over an empty scratch home with its own prompts file; never started.
struct PromptsShotModel {
    // Declared first so that it is destroyed last: the temporary directory is removed only after
    // the model and the stores using paths inside it are gone. The path is also read by the
    // initializer of prompts below.
    QTemporaryDir folder;
    MemorySettings settings;
    // The key is made at random, so the store does not depend on one saved by an earlier run.
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    Pools pools;
    QObject timers;
    // Takes the timers object and the pools, so both have to be declared above it.
    TimerScheduler scheduler{&timers, pools};
    QUndoStack undo;
    // Declared last, so it is destroyed before everything its setup refers to. It is a pointer
    // because the setup has to be filled in before the model can be constructed.
    std::unique_ptr<AppModel> model;

    PromptsShotModel()
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        // Both data paths point into the scratch folder, and the address book is the empty one, so
        // no picture shows the data of the machine it is made on.
        setup.chatDB = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        setup.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        setup.addressBook = &AddressBook::none();
        // Fixed here and not taken from the system, so that the pictures do not vary with the
        // machine's locale.
        setup.region = "US";
        setup.settingsUndoStack = &undo;
        model = std::make_unique<AppModel>(std::move(setup));
    }

    // Built on first use and kept until the program ends. The pictures share this one model, so
    // each has to go through with() to replace what the last one left.
    static PromptsShotModel& shared()
    {
        static PromptsShotModel instance;
        return instance;
    }

    // The model as a picture wants it: these saved prompts, this draft, this choice.
    AppModel& with(std::vector<SavedPrompt> saved, PromptDraft draft = {}, std::optional<Prompt> selected = {})
    {
        // Replaces the whole list. The defaults for the draft and the choice work the same way: a
        // picture that names neither clears those of the picture before.
        prompts.commit(std::move(saved));
        model->setComposerDraft(std::move(draft));
        model->setPrompt(std::move(selected));
        // Comes last, so that undo steps from an earlier picture or from the changes just made do
        // not remain.
        undo.clear();
        return *model;
    }
};

// A constant in place of the current time, so the saved prompts are the same in every run.
const Date shotDate{1'772'721'000.0};

SavedPrompt saved(const char* name, std::string text, PromptKind kind = PromptKind::holistic)
{
    return SavedPrompt::make(name, text, kind, shotDate);
}

// Covers the four cases a row can have: name and text, text only, name only, and neither. The
// order matters, as the needle picture below selects the entry at index 1.
std::vector<SavedPrompt> someSaved()
{
    return {saved("Weekend plans", "What did we agree to do this weekend, and who is bringing what?"),
            saved("", "List every address and phone number mentioned, with the date it came up.", PromptKind::needle),
            saved("Draft, unfinished", ""),
            saved("", "")};
}

// Appends whole sentences until the text is long enough and then cuts it to the exact length. The
// sentence has 41 characters, so 4000 takes 98 copies, or 4018 characters, trimmed by 18. A count
// of zero skips the loop and gives an empty string.
std::string repeated(size_t count)
{
    std::string text;
    const std::string_view sentence = "Summarise the tone of this conversation. ";
    while (text.size() < count)
        text += sentence;
    // The sentence is plain ASCII, so bytes equal characters and the cut cannot split one.
    text.resize(count);
    return text;
}

// A plain page on the window background.
class Page : public QWidget {
public:
    // A default QSize is invalid, so a page made without a size keeps the widget's own until its
    // builder sets one.
    explicit Page(QSize size = {}) { if (size.isValid()) resize(size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

std::unique_ptr<QWidget> fieldShot(const ShotContext& context)
{
    auto page = std::make_unique<Page>();
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    for (const size_t characters : {size_t{0}, size_t{3650}, size_t{4000}}) {
        auto* field = new PromptField(QStringLiteral("What do you want to ask about this conversation?"), page.get());
        field->setFixedSize(360, 110);
        const QString text = QString::fromStdString(repeated(characters));
        field->setText(text);
        auto* count = new PromptCount(4000, page.get());
        // The count gets the same text as the field by hand; nothing here connects the two.
        count->setCounted(text);
        column->addWidget(field);
        column->addWidget(count);
    }
    applyWindowScheme(page.get(), context.scheme);
    // Done after the loop, when the layout knows all its rows and can give the full size.
    page->adjustSize();
    return page;
}

// The composer as the page opens it: the prompt menu's own popover, opened from its button
// once the page shows, and pictured below the button (a popup cannot be pictured where it
// opens), then closed.
class ComposerPage final : public Page {
public:
    // The members are initialized in the order they are declared. The first size leaves room only
    // for the button; open() enlarges the page once it has the popup's picture.
    ComposerPage(AppModel& model, Scheduler& scheduler) : model_(model), menu_(new PromptMenu(model, scheduler, {}, this))
    {
        menu_->move(16, 16);
        menu_->adjustSize();
        resize(420, menu_->geometry().bottom() + 16);
    }

protected:
    // A widget gets a show event every time it is shown, so opened_ limits the work to the first.
    void showEvent(QShowEvent*) override
    {
        if (opened_)
            return;
        opened_ = true;
        // Queued, so that open() runs after this event has returned, because it processes events
        // itself. Passing this as the context drops the call if the page is destroyed first.
        QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
    }

private:
    void open()
    {
        model_.setComposerShown(true);
        // Gives the menu a chance to act on the model's change before its popup is asked for.
        QApplication::processEvents();
        // With no popup the page stays as it is, showing the button alone.
        QFrame* popup = menu_->composerPopup();
        if (popup == nullptr)
            return;
        QApplication::processEvents();
        auto* picture = new QLabel(this);
        // grab() renders into a pixmap, so the picture remains after the popup has closed.
        picture->setPixmap(popup->grab());
        picture->adjustSize();
        picture->move(16, menu_->geometry().bottom() + 12);
        picture->show();
        // QRect::right() is the last pixel inside, so 17 leaves a margin of 16. A picture 400 wide
        // at x = 16 has its right at 415, which gives 432 = 16 + 400 + 16. The page never becomes
        // narrower than it was.
        resize(std::max(width(), picture->geometry().right() + 17), picture->geometry().bottom() + 17);
        model_.setComposerShown(false);
    }

    AppModel& model_;
    PromptMenu* menu_;
    bool opened_ = false;
};

// The draft is put in the model before the page is built. The page is returned unshown, and the
// composer opens only when it is first shown.
std::unique_ptr<QWidget> composerShot(const ShotContext& context, PromptDraft draft)
{
    PromptsShotModel& shot = PromptsShotModel::shared();
    AppModel& model = shot.with({}, std::move(draft));
    auto page = std::make_unique<ComposerPage>(model, shot.scheduler);
    applyWindowScheme(page.get(), context.scheme);
    return page;
}

// The prompt menu laid into a plain widget: a popup cannot be pictured where it opens.
std::unique_ptr<QWidget> menuShot(const ShotContext& context, std::optional<Prompt> selected)
{
    AppModel& model = PromptsShotModel::shared().with(someSaved(), {}, std::move(selected));
    auto page = std::make_unique<Page>();
    auto* menu = new QMenu(page.get());
    // The hooks do nothing, as the menu is only pictured and not used.
    PromptMenuItems::addTo(*menu, model, PromptMenuItems::Hooks{[](const auto&) {}, [](auto) {}, [] {}, {}});
    // Passing Qt::Widget replaces the popup window flag, which turns the menu into an ordinary
    // child drawn inside the page. Changing the parent hides a widget, so show() has to follow.
    menu->setParent(page.get(), Qt::Widget);
    menu->move(8, 8);
    menu->show();
    // The 16 extra pixels are the offset of 8 from move() above, repeated on the far side.
    page->resize(menu->sizeHint() + QSize(16, 16));
    applyWindowScheme(page.get(), context.scheme);
    return page;
}

std::unique_ptr<QWidget> tabShot(const ShotContext& context, std::vector<SavedPrompt> prompts,
                                 const std::function<void(PromptsSettingsState&)>& select)
{
    PromptsShotModel& shot = PromptsShotModel::shared();
    AppModel& model = shot.with(std::move(prompts));
    auto page = std::make_unique<Page>(QSize(820, 540));
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Gets the same undo stack that the model was set up with and that with() has just cleared.
    auto* view = new PromptsSettingsView(model, shot.scheduler, &shot.undo, {}, page.get());
    layout->addWidget(view);
    // An empty function means that the view is pictured as it was constructed.
    if (select)
        select(view->state());
    applyWindowScheme(page.get(), context.scheme);
    return page;
}

// The screens are constructed during static initialization; the widgets and the shared model come
// into being only when a lambda is called.
const Registration field{Screen{"prompts-field", "the prompt field empty, at 3,650 and at the limit with the count",
                                fieldShot}};
const Registration composerEmpty{Screen{"prompts-composer", "the composer, empty",
                                        [](const ShotContext& c) { return composerShot(c, {}); }}};
const Registration composerCount{Screen{"prompts-composer-count", "the composer at 3,650 characters",
                                        [](const ShotContext& c) { return composerShot(c, PromptDraft{repeated(3650)}); }}};
const Registration composerSave{
    Screen{"prompts-composer-save", "the composer saving, with the Name row",
           [](const ShotContext& c) {
               // The second field of the draft is set to true here, and the other composer
               // pictures leave it at its default.
               return composerShot(c, PromptDraft{"Who said they would call the landlord, and when?", true});
           }}};
// The text is not empty but holds only spaces and a line break, which makes it a different case
// from the empty composer above.
const Registration composerBlank{Screen{"prompts-composer-blank", "the composer with only blanks: Use Prompt faded",
                                        [](const ShotContext& c) { return composerShot(c, PromptDraft{"   \n  "}); }}};

const Registration menu{Screen{"prompts-menu", "the prompt menu with a built-in prompt chosen",
                               [](const ShotContext& c) {
                                   // Takes the second built-in prompt, so the library must hold at
                                   // least two.
                                   return menuShot(c, PromptLibrary::shared().prompts.at(1));
                               }}};
const Registration menuOneOff{Screen{"prompts-menu-one-off", "the prompt menu with a one-off prompt chosen",
                                     [](const ShotContext& c) {
                                         return menuShot(c, Prompt::oneOff("What is the plan for Friday?"));
                                     }}};

const Registration tabEmpty{Screen{"prompts-tab-empty", "the Prompts tab with no saved prompts",
                                   [](const ShotContext& c) { return tabShot(c, {}, {}); }}};
const Registration tabSaved{Screen{"prompts-tab-saved", "the Prompts tab editing a saved prompt; blank rows dimmed",
                                   [](const ShotContext& c) {
                                       // The lambda names no row; which one is edited is left to
                                       // shown().
                                       return tabShot(c, someSaved(), [](PromptsSettingsState& s) { s.shown(); });
                                   }}};
const Registration tabNeedle{Screen{"prompts-tab-needle", "the Prompts tab editing a prompt that needs facts",
                                    [](const ShotContext& c) {
                                        return tabShot(c, someSaved(), [](PromptsSettingsState& s) {
                                            // Index 1 is the needle prompt in someSaved(). Its id
                                            // is read back from the state, as the list above does
                                            // not set one.
                                            s.selectRow(PromptsSettingsState::Row::mine(s.savedPrompts().at(1).id));
                                        });
                                    }}};
const Registration tabBuiltin{Screen{"prompts-tab-builtin", "the Prompts tab showing a built-in prompt",
                                     [](const ShotContext& c) {
                                         return tabShot(c, someSaved(), [](PromptsSettingsState& s) {
                                             // Rows are built differently for saved and built-in
                                             // prompts: mine() takes the id of a saved one and
                                             // ostrel() that of a built-in one, here the first.
                                             s.selectRow(PromptsSettingsState::Row::ostrel(
                                                 PromptsSettingsState::ostrelPrompts().at(0).id));
                                         });
                                     }}};

}  // namespace
}  // namespace ostrel::shots
