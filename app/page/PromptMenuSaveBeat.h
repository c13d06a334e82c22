#pragma once

// The short "saved" beat of the prompt menu after a prompt went to My Prompts: the menu's
// icon shows the check, the beat is announced, and 1.2 s after the last save it ends.

#include <QObject>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"

#include <functional>
#include <string>

namespace ostrel {

class PromptMenuSaveBeat : public QObject {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration length = std::chrono::milliseconds(1200);
    static constexpr const char* announcement = "Saved to My Prompts";

    // `announce` speaks the beat (the live status label); it may be empty.
    PromptMenuSaveBeat(Scheduler& scheduler, std::function<void(const std::string&)> announce,
                       QObject* parent = nullptr);
    ~PromptMenuSaveBeat() override;

    bool saved() const { return saved_; }
    // Starts the beat, or starts it again when one is running.
    void show();

signals:
    void savedChanged();

private:
    void setSaved(bool saved);

    Scheduler& scheduler_;
    std::function<void(const std::string&)> announce_;
    bool saved_ = false;
    Scheduler::Handle end_;
};

}  // namespace ostrel
