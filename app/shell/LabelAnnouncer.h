#pragma once

// The model's announcements, spoken from the announcement label of the main page that is on
// screen, or of the active window when it has one of its own (Quick Copy's panel). Without
// either they go nowhere.

#include "app/platform/Announcer.h"

#include "app/style/AnnouncementLabel.h"

#include <QPointer>

namespace ostrel {

class LabelAnnouncer final : public Announcer {
public:
    void setLabel(AnnouncementLabel* label) { label_ = label; }
    AnnouncementLabel* label() const { return label_; }
    void announce(const std::string& text) override;

private:
    QPointer<AnnouncementLabel> label_;
};

}  // namespace ostrel
