#pragma once

// The card at the top of the conversation list when the history looks incomplete: why,
// a link to the guide for turning Messages in iCloud on, and a dismissal for good.

#include <QUrl>
#include <QWidget>

#include <functional>


namespace ostrel {

class ToneLabel;

class AppModel;

class SparseBanner final : public QWidget {
    Q_OBJECT
public:
    SparseBanner(AppModel& model, QUrl guideURL, QWidget* parent = nullptr);

    // How the guide is opened; the desktop's browser unless replaced.
    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }
    const QUrl& guideURL() const { return guideURL_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppModel& model_;
    QUrl guideURL_;
    std::function<void(const QUrl&)> open_;
    ToneLabel* title_;
    ToneLabel* message_;
};

}  // namespace ostrel
