#pragma once

// The one owner of Quick Copy: the panel and its content, made on the first showing and then
// only hidden, the global hot key, made once by the first configuration, and the lending of
// the main window's conversation to the panel while it shows. It hands the user over to the
// main window when the panel cannot finish the job itself.

#include "app/platform/hotkey/GlobalHotKey.h"
#include "app/quickcopy/QuickCopyPanel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace ostrel {

class AppModel;
class CopyQueue;
class PageChrome;
class QuickCopyFlow;
class QuickCopyView;
class Scheduler;

class QuickCopyController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds timelineDelay{200};

    struct Setup {
        AppModel& model;
        Scheduler& scheduler;
        GlobalHotKey::Maker makeHotKey;
        // The trigger gate every opener passes; none: every trigger passes.
        std::function<bool()> passGate;
        // Gives a window the user's theme; none: the system's.
        std::function<void(QWidget*)> applyScheme;
        // Whether a compositor draws see-through windows; none: yes.
        std::function<bool()> compositing;
        std::function<bool()> reduceMotion;
        // The Quick Copy tip: refreshed at the first configuration, spent at each showing.
        std::function<void()> refreshTip;
        std::function<void()> invalidateTip;
        // The queue the panel's copies share with the command line's; none: one of its own.
        std::shared_ptr<CopyQueue> copies;
    };
    // Brings the main window forward (making it when needed) and gives it back.
    using OpenMain = std::function<QWidget*()>;

    explicit QuickCopyController(Setup setup, QObject* parent = nullptr);
    ~QuickCopyController() override;

    // Keeps the opener (replacing an earlier one); the first call also registers the hot key.
    void configure(OpenMain openMain);
    bool isConfigured() const { return configured_; }
    // What the hot key, the tray and the menu run once the gate let them through.
    void trigger();
    void toggle();
    void show(const std::string& query);
    void openOstrel(bool showTimeline);

    QuickCopyPanel* panel() const { return panel_; }
    bool isShown() const;
    QuickCopyFlow* flow() const { return flow_; }
    QuickCopyView* view() const { return view_; }
    const GlobalHotKey* hotKey() const { return hotKey_.get(); }

private:
    void makePanel();
    void hidden();

    Setup setup_;
    OpenMain openMain_;
    bool configured_ = false;
    bool handingOff_ = false;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<PageChrome> chrome_;
    QPointer<QuickCopyPanel> panel_;
    QuickCopyFlow* flow_ = nullptr;
    QuickCopyView* view_ = nullptr;
};

}  // namespace ostrel
