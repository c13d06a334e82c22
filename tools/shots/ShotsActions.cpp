// The action bar in its states (Copy, Copied, Save for Upload, Saved, a refusal, the topic
// field, the saved beat, the compact row), its two menus for each hero, the download
// confirmation with and without a copied prompt, and the sensitive-data warning.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/page/ActionBar.h"
#include "app/page/ActionBarMenuButton.h"
#include "app/page/DownloadConfirmation.h"
#include "app/page/ExportMenu.h"
#include "app/page/PromptMenu.h"
#include "app/paper/DistillStage.h"
#include "app/prompts/PromptMenuItems.h"
#include "app/shell/ExportWarningView.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace ostrel::shots {

namespace {

// The window background under a view, as the page shows it. It keeps the model its views
// read alive, and lets its views go first.
class Page final : public QWidget {
public:
    explicit Page(QSize size) { resize(size); }
    // QWidget's own destructor would delete the children only after `keep` had been released,
    // leaving views alive over a model that may be gone. Deleting them in this body puts them
    // first.
    ~Page() override { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

    // A shared_ptr<void> still runs the deleter of the type it was made with, so a page can hold a
    // ShotModel without naming it.
    std::shared_ptr<void> keep;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// A picture of a widget that cannot stay on screen by itself (an open menu).
class Picture final : public QWidget {
public:
    Picture(QPixmap pixmap, QWidget* parent) : QWidget(parent), pixmap_(std::move(pixmap))
    {
        // Sized in logical pixels: a 400 by 200 pixmap grabbed at a device pixel ratio of 2 makes
        // a 200 by 100 widget, so the picture appears as large as the menu was.
        setFixedSize(pixmap_.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap_); }

private:
    QPixmap pixmap_;
};

// One model and stage per picture: each sets only what it shows.
struct BarShot {
    // Shared with page->keep, so the model lives on when the page is moved out and this struct is
    // gone. `stage` and `bar` are plain pointers to children that the page deletes.
    std::shared_ptr<ShotModel> shot = std::make_shared<ShotModel>();
    std::unique_ptr<Page> page;
    DistillStage* stage = nullptr;
    ActionBar* bar = nullptr;

    BarShot(int width, const std::function<void(AppModel&)>& setUp)
    {
        page = std::make_unique<Page>(QSize(width, 140));
        page->keep = shot;
        stage = new DistillStage(shot->scheduler, page.get(), {}, page.get());
        // Runs before the bar is made, so the bar is built over the state the picture shows.
        // Changes that must reach a finished bar go in barScreen's `after` instead.
        if (setUp)
            setUp(*shot->model);
        bar = new ActionBar(*shot->model, shot->scheduler, stage, {}, page.get());
        bar->setGeometry(0, 20, width, 110);
    }

    // The bar as the page gives it room: at least the height it asks for, which the hint line
    // above its row adds to.
    void place()
    {
        // At the minimum of 110 the page is 140 high, as the constructor made it. A bar asking for
        // 128 gets a page of 158: 20 above the bar and 10 below it.
        const int height = std::max(110, bar->sizeHint().height());
        page->resize(page->width(), height + 30);
        bar->setGeometry(0, 20, page->width(), height);
    }
};

// Only the token count varies between pictures. The screens below use 12'000, which fits the
// window of 32'000, for the copy hero, and 40'000, which exceeds that window but not the API's,
// for the save hero.
TokenMeter meter(int64_t tokens)
{
    return TokenMeter{.tokens = tokens, .window = 32'000, .targetLabel = "ChatGPT Plus", .messageCount = 420,
                      .apiWindow = 128'000};
}

// The title is long on purpose: actions-bar-long-prompt needs one that does not fit its menu.
Prompt summaryPrompt()
{
    Prompt prompt;
    prompt.id = "summary";
    prompt.title = "Summarize the relationship and what matters most to both of us";
    prompt.body = "Summarize our conversation.";
    return prompt;
}

// The body holds a {topic} placeholder and fillIn is set, so the prompt is incomplete until a
// picture also calls setFillInTopic.
Prompt topicPrompt()
{
    Prompt prompt;
    prompt.id = "topic";
    prompt.title = "What did we say about…";
    prompt.body = "Find everything we said about {topic}.";
    prompt.kind = PromptKind::needle;
    prompt.fillIn = true;
    return prompt;
}

// The bar after `setUp`, then `after` with the bar and its stage.
Screen barScreen(const char* name, const char* summary, int width, std::function<void(AppModel&)> setUp,
                 std::function<void(BarShot&)> after = {})
{
    // Captures by value, because the Screen is stored at registration and built long after this
    // call returned. Each build makes a fresh BarShot, so the light and dark pictures share no
    // model.
    return Screen{name, summary, [=](const ShotContext&) -> std::unique_ptr<QWidget> {
                      BarShot shot(width, setUp);
                      if (after)
                          after(shot);
                      // Comes after `after`, since a landed copy or export can add a hint line and
                      // so change the height the bar asks for.
                      shot.place();
                      // Only the page leaves; the stage and bar go with it as its children, and
                      // its `keep` holds the model once `shot` is destroyed.
                      return std::move(shot.page);
                  }};
}

// Passed as `after`, because it needs the stage that BarShot's constructor makes.
void landCopy(BarShot& shot)
{
    shot.stage->distill(DistillStage::Target::copy, true, true);
}

// Serves two pictures that differ only in the meter: at 40'000 tokens the file lands on the Save
// hero, at 12'000 the hero copies and the export menu shows the check.
void landExport(BarShot& shot)
{
    shot.stage->distill(DistillStage::Target::exportFile, true, true);
}

const Registration barCopy{barScreen("actions-bar-copy", "the full row: no prompt, Export, Copy for the AI", 760,
                                     [](AppModel& model) { model.setMeter(meter(12'000)); })};
const Registration barCopied{barScreen("actions-bar-copied", "after a copy landed: Copied and the paste hint", 760,
                                       [](AppModel& model) { model.setMeter(meter(12'000)); }, landCopy)};
const Registration barSave{barScreen("actions-bar-save", "too long to paste: Save for Upload", 760,
                                     [](AppModel& model) { model.setMeter(meter(40'000)); })};
const Registration barSaved{barScreen("actions-bar-saved", "after a saved file landed on the Save hero", 760,
                                      [](AppModel& model) { model.setMeter(meter(40'000)); }, landExport)};
const Registration barExported{barScreen("actions-bar-exported", "a file saved while the hero copies: the export menu's check",
                                         760, [](AppModel& model) { model.setMeter(meter(12'000)); }, landExport)};
// The refusal is set directly, with the prompt's own text, rather than by attempting an export.
// The topic prompt is selected without a topic, so that the reason matches what the bar shows.
const Registration barBlocked{barScreen("actions-bar-blocker", "a refused output: the reason in the hint line", 760,
                                        [](AppModel& model) {
                                            model.setMeter(meter(12'000));
                                            model.setSelectedPrompt(topicPrompt());
                                            model.setExportBlocker(std::string(Prompt::fillInTopicFirst));
                                        })};
const Registration barTopic{barScreen("actions-bar-topic", "a prompt with a topic: the topic field, typed in", 860,
                                      [](AppModel& model) {
                                          model.setMeter(meter(12'000));
                                          model.setSelectedPrompt(topicPrompt());
                                          model.setFillInTopic("the ski trip");
                                      })};
const Registration barLongPrompt{barScreen("actions-bar-long-prompt", "a long prompt title cut within 200 px", 760,
                                           [](AppModel& model) {
                                               model.setMeter(meter(12'000));
                                               model.setSelectedPrompt(summaryPrompt());
                                           })};
// The beat is raised in `after`, once the bar exists, so it arrives as a change and not as part of
// the state the bar was built over.
const Registration barBeat{barScreen("actions-bar-beat", "just saved to My Prompts: the green check on the prompt menu", 760,
                                     [](AppModel& model) {
                                         model.setMeter(meter(12'000));
                                         model.setSelectedPrompt(summaryPrompt());
                                     },
                                     [](BarShot& shot) { shot.shot->model->setPromptSaveBeat(1); })};
const Registration barCompact{barScreen("actions-bar-compact", "a narrow page: prompt and export menus as icons", 420,
                                        [](AppModel& model) {
                                            model.setMeter(meter(12'000));
                                            model.setSelectedPrompt(summaryPrompt());
                                        })};

// A menu given the scheme and the palette of a window in `scheme`, as it takes them when it
// opens from one, before it fills itself.
void openingFrom(QMenu& menu, ColorScheme scheme)
{
    setWindowColorScheme(&menu, scheme);
    menu.setPalette(shellPalette(scheme));
}

// A menu laid out as it opens from a window in `scheme`, painted on the page background: as
// it opens in the application, with the scheme and the palette of the window it opens from.
std::unique_ptr<QWidget> menuPicture(QMenu& menu, ColorScheme scheme)
{
    // For the export menu this sets again what exportMenuScreen set before filling it; for the
    // prompt menu it is the first time.
    openingFrom(menu, scheme);
    // The menu is never shown here, so the polishing and sizing that showing would bring are done
    // by hand. Polishing comes first because the size hint depends on the style.
    menu.ensurePolished();
    menu.adjustSize();
    const QPixmap pixmap = menu.grab();
    // Leaves 12 px on every side: a menu of 220 by 300 gives a page of 244 by 324 with the picture
    // at (12, 12).
    auto page = std::make_unique<Page>(pixmap.deviceIndependentSize().toSize() + QSize(24, 24));
    (new Picture(pixmap, page.get()))->move(12, 12);
    // The page holds only the grabbed pixels, so the caller may destroy the menu and its model as
    // soon as this returns.
    return page;
}

Screen exportMenuScreen(const char* name, const char* summary, int64_t tokens)
{
    return Screen{name, summary, [tokens](const ShotContext& context) -> std::unique_ptr<QWidget> {
                      // A local is enough, without `keep`, because the returned page has no view
                      // that reads the model. It is declared before the menu, so the menu is
                      // destroyed first.
                      ShotModel shot;
                      shot.model->setMeter(meter(tokens));
                      ExportMenu menu(*shot.model);
                      // Filled as it opens: its symbols take the ink of the window it opens from.
                      openingFrom(*menu.menu(), context.scheme);
                      // Must come before menuPicture, which sizes the menu to the items it finds.
                      menu.fill();
                      return menuPicture(*menu.menu(), context.scheme);
                  }};
}

const Registration exportCopy{exportMenuScreen("actions-export-menu-copy", "the export menu while the hero copies", 12'000)};
const Registration exportSave{
    exportMenuScreen("actions-export-menu-save", "the export menu while the hero saves: Copy to Clipboard first", 40'000)};

const Registration promptMenu{Screen{"actions-prompt-menu", "the prompt menu's items with a one-off prompt",
                                     [](const ShotContext& context) -> std::unique_ptr<QWidget> {
                                         ShotModel shot;
                                         shot.model->setSelectedPrompt(Prompt::oneOff("What did we decide about the trip?"));
                                         QMenu menu;
                                         PromptMenuItems::addTo(menu, *shot.model, {});
                                         return menuPicture(menu, context.scheme);
                                     }}};

// The bar with both its menus opened from it, each as the popup window it is, pictured
// under the bar: they take the scheme of the page's window, not the application's. Switched,
// the menus open in the other scheme and the window takes its own while they are open, as a
// change of the desktop's appearance does.
class OpenMenusPage final : public QWidget {
public:
    // release() leaves the page without an owner until setParent below makes it a child of this
    // widget, which then deletes it. The page in turn deletes its views before letting go of the
    // model.
    explicit OpenMenusPage(std::unique_ptr<Page> page, bool switched = false) : page_(page.release()), switched_(switched)
    {
        page_->setParent(this);
        resize(page_->width(), page_->height());
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // A widget gets a show event each time it is shown; without this guard a second one would
        // open the menus again and add another pair of pictures.
        if (opened_)
            return;
        // The queued call below runs from the event loop, so the menu pictures exist only after
        // events have been processed following the show. If this widget is destroyed first, Qt
        // drops the call.
        opened_ = true;
        // Once the window shows, in the scheme it was given.
        QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }

private:
    // Opens each menu in turn, grabs it while it is up, hides it and puts the grab where the popup
    // stood. The popups are windows of their own and would be absent from a picture of this
    // widget.
    void open()
    {
        auto* bar = page_->findChild<ActionBar*>();
        if (bar == nullptr)
            return;
        int x = 12;
        int bottom = page_->height();
        // Both are read before the loop changes anything. `scheme` is the one in force, from which
        // the opposite is chosen; `own` is the window's own setting, which may be none, and is
        // what gets put back.
        const ColorScheme scheme = colorSchemeOf(this);
        const std::optional<ColorScheme> own = windowColorScheme(this);
        for (QMenu* menu : {bar->promptMenu()->button()->menu(), bar->exportMenu()->button()->menu()}) {
            // In a dark window the menu opens under light and the window returns to its own
            // setting with the menu still up, so the grab shows what an open menu makes of the
            // change.
            if (switched_)
                applyWindowScheme(this, scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
            menu->popup(mapToGlobal(QPoint(x, page_->height())));
            // Lets the popup be shown and laid out before the scheme changes back or the grab is
            // taken.
            QApplication::processEvents();
            if (switched_) {
                applyWindowScheme(this, own);
                // The change back has to reach the open menu before it is grabbed.
                QApplication::processEvents();
            }
            auto* picture = new Picture(menu->grab(), this);
            menu->hide();
            picture->move(x, page_->height());
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            picture->show();
            // Menus stand side by side with 24 px between them: after one 220 wide that began at
            // 12, the next begins at 256.
            x += picture->width() + 24;
            // QRect::bottom() is the last row inside the rectangle, so a 300 high menu under a 140
            // high page gives 439, and 451 with the margin. The taller menu decides.
            bottom = std::max(bottom, picture->geometry().bottom() + 12);
        }
        // Replaces the provisional height given at registration with the one the menus need, and
        // widens the page only if they run past its edge.
        resize(std::max(width(), x), bottom);
    }

    Page* page_;
    bool switched_;
    bool opened_ = false;
};

const Registration barMenus{Screen{"actions-bar-menus", "both menus opened from the bar, in its window's scheme",
                                   [](const ShotContext&) -> std::unique_ptr<QWidget> {
                                       // place() is not called, so the inner page keeps the 760 by
                                       // 140 of the constructor, and the menus are laid out from y
                                       // = 140.
                                       BarShot shot(760, [](AppModel& model) { model.setMeter(meter(12'000)); });
                                       auto page = std::make_unique<OpenMenusPage>(std::move(shot.page));
                                       // Room for the menus before they have been measured; open()
                                       // sets the final size.
                                       page->resize(760, 520);
                                       return page;
                                   }}};
const Registration barMenusSwitched{
    Screen{"actions-bar-menus-switched", "both menus opened in the other scheme, then the window's scheme changed",
           [](const ShotContext&) -> std::unique_ptr<QWidget> {
               BarShot shot(760, [](AppModel& model) { model.setMeter(meter(12'000)); });
               auto page = std::make_unique<OpenMenusPage>(std::move(shot.page), true);
               page->resize(760, 520);
               return page;
           }}};

Screen confirmationScreen(const char* name, const char* summary, AppModel::DownloadResult result)
{
    // The result is captured by value and is all the panel is given, so this page needs no model
    // to keep.
    return Screen{name, summary, [result](const ShotContext&) -> std::unique_ptr<QWidget> {
                      auto page = std::make_unique<Page>(QSize(DownloadConfirmation::panelWidth + 40, 10));
                      // The page's height of 10 is a placeholder until the panel has sized itself;
                      // a panel 180 high then makes it 220, with 20 px on every side.
                      auto* panel = new DownloadConfirmation(result, {}, page.get());
                      panel->adjustSize();
                      panel->move(20, 20);
                      page->resize(panel->width() + 40, panel->height() + 40);
                      return page;
                  }};
}

const Registration confirmationPrompt{confirmationScreen(
    "actions-confirmation-prompt", "a file saved for upload with its prompt on the clipboard",
    AppModel::DownloadResult{"/home/me/Downloads/Alex Rivera, last 6 months.txt", std::string("Summarize"), "ChatGPT"})};
const Registration confirmationExport{confirmationScreen(
    "actions-confirmation-export", "a saved export: no prompt; a long name cut in the middle, whole in step 1",
    AppModel::DownloadResult{"/home/me/Downloads/Conversation with the whole climbing club about the summer trip "
                             "to the mountains, everything.pdf",
                             std::nullopt, "Claude"})};

Screen warningScreen(const char* name, const char* summary, PendingExport output, int flagged)
{
    return Screen{name, summary, [output, flagged](const ShotContext&) -> std::unique_ptr<QWidget> {
                      auto shot = std::make_shared<ShotModel>();
                      // No prompt: the flagged items are the transcript's alone.
                      Transcript::RenderResultBuilder builder;
                      // The marks are empty, since the picture needs only their number. With
                      // `flagged` at 0 the loop adds none and the result is finished without
                      // marks.
                      for (int i = 0; i < flagged; ++i)
                          builder.addHighlightMark({});
                      shot->model->setRenderedResult(
                          std::make_shared<const Transcript::RenderResult>(builder.finish()));
                      // The rendered result and the pending export are both set before the view is
                      // made, so it is built over its final state.
                      shot->model->setPendingExport(output);
                      auto page = std::make_unique<Page>(QSize(900, 680));
                      // The view reads the model for as long as it lives, which is beyond this
                      // function, so the page takes a share of it.
                      page->keep = shot;
                      auto* view = new ExportWarningView(*shot->model, {}, page.get());
                      view->setGeometry(page->rect());
                      return page;
                  }};
}

const Registration warningCopy{
    warningScreen("actions-warning-copy", "the warning for a copy with one flagged item", PendingExport::copy(), 1)};
const Registration warningPdf{warningScreen("actions-warning-pdf", "the warning for a PDF export with three flagged items",
                                            PendingExport::exportFile(ExportFormat::pdf), 3)};
// The zero is the point here: the pending download has no marks to act on, unlike in the two
// pictures above.
const Registration warningNoRedact{warningScreen(
    "actions-warning-no-redact-all", "nothing flagged in the transcript: no Redact all", PendingExport::download(), 0)};

}  // namespace

}  // namespace ostrel::shots
