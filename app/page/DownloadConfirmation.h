#pragma once

// The small panel that confirms a file saved from the page: the file's icon and name, two
// numbered steps for the AI, and "Open" (Space), "Show in Folder" and "Done" (Return, and
// Escape, which the page around it never takes while the panel has the keyboard). It
// shows a result and nothing else; the action bar decides when it is up.

#include "app/model/AppModel.h"

#include <QFrame>

#include <filesystem>
#include <functional>

class QLabel;

namespace ostrel {

class CapsuleButton;

class DownloadConfirmation : public QFrame {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;

    struct Hooks {
        std::function<void()> preview;  // opens the file in the desktop's viewer
        std::function<void()> reveal;   // shows it in the file manager
        std::function<void()> done;     // clears the model's last download
    };

    DownloadConfirmation(const AppModel::DownloadResult& result, Hooks hooks, QWidget* parent = nullptr);

    CapsuleButton* previewButton() const { return preview_; }
    CapsuleButton* revealButton() const { return reveal_; }
    CapsuleButton* doneButton() const { return done_; }
    QLabel* fileNameLabel() const { return fileName_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Hooks hooks_;
    QLabel* fileName_;
    CapsuleButton* preview_;
    CapsuleButton* reveal_;
    CapsuleButton* done_;
};

}  // namespace ostrel
