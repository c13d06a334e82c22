#pragma once

// The screen while chat.db holds messages but no conversation yet (the history is still
// arriving): the count so far under a spinner, and a note on waiting. No buttons.

#include <QWidget>

#include <cstdint>

namespace ostrel {

class OnboardingScaffold;
class RollingNumber;
struct SetupServices;

class DownloadingView : public QWidget {
    Q_OBJECT
public:
    DownloadingView(int64_t messageCount, SetupServices* services, QWidget* parent = nullptr);

    // A new count from the model: only the number changes, its changed digits rolling.
    void setMessageCount(int64_t messageCount);
    QString countLine() const;
    OnboardingScaffold* scaffold() const { return scaffold_; }
    RollingNumber* count() const { return count_; }

    // "12,345 messages so far" in the locale's grouping.
    static QString countText(int64_t messageCount);

private:
    OnboardingScaffold* scaffold_;
    RollingNumber* count_;
    QWidget* detail_;
    int64_t shownCount_ = 0;
};

}  // namespace ostrel
