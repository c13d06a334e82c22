#pragma once

// The What's New sheet: a badge, the title and a thank-you line, the items on a card, and
// "Not Now" (Escape) or "Show Me Around" (Return). The badge, heading and rows rise in one
// after another as the sheet appears; with reduced motion they only fade in.

#include "app/tour/WhatsNew.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QSpacerItem;

namespace ostrel {

class AppModel;

class WhatsNewSheet : public QWidget {
    Q_OBJECT
public:
    // `startTour`: asks for the tour when it would not be offered by itself; none: nothing.
    WhatsNewSheet(AppModel& model, std::vector<WhatsNewItem> items, std::function<void()> startTour = {},
                  QWidget* parent = nullptr);

    static constexpr int width = 520;

    QAbstractButton* notNowButton() const { return notNow_; }
    QAbstractButton* showMeAroundButton() const { return showMe_; }
    void notNow();
    void showMeAround();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Tight: without the badge and with its parts closer, for a window too short for the sheet.
    void setTight(bool tight);
    void fitRoom(int room);

    AppModel& model_;
    bool tight_ = false;
    QWidget* badge_ = nullptr;
    QBoxLayout* column_ = nullptr;
    QBoxLayout* rows_ = nullptr;
    std::vector<QSpacerItem*> gaps_;  // under the badge, the heading and the card
    std::function<void()> startTour_;
    QAbstractButton* notNow_ = nullptr;
    QAbstractButton* showMe_ = nullptr;
};

}  // namespace ostrel
