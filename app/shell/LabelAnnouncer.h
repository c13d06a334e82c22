#pragma once

// The model's announcements, spoken from the announcement label of the main page that is on
// screen. Without a page they go nowhere.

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
