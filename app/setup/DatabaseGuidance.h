#pragma once

// The full-window screens for a Messages database that gives no conversation yet: none on
// this computer, or one without conversations. Both explain where chat.db comes from and
// offer "Check Again", the vendor's guide and the folder it belongs in.

#include <QWidget>

#include <filesystem>

class QAbstractButton;

namespace ostrel {

class AppModel;
class OnboardingScaffold;
struct SetupServices;

class ICloudGuidance : public QWidget {
    Q_OBJECT
public:
    enum class Art { icloud, empty };

    ICloudGuidance(Art art, const QString& title, const QString& lead, AppModel& model, SetupServices* services,
                   QWidget* parent = nullptr);

    Art art() const { return art_; }
    OnboardingScaffold* scaffold() const { return scaffold_; }
    QAbstractButton* openFolderButton() const { return openFolder_; }

    static QStringList steps();
    // The vendor's guide to Messages in iCloud.
    static QUrl appleGuideURL();
    // Where chat.db belongs: Library/Messages in the home folder.
    static std::filesystem::path messagesFolder(const AppModel& model);

private:
    Art art_;
    OnboardingScaffold* scaffold_;
    QAbstractButton* openFolder_;
};

class NoDatabaseGuidanceView : public ICloudGuidance {
    Q_OBJECT
public:
    NoDatabaseGuidanceView(AppModel& model, SetupServices* services, QWidget* parent = nullptr);
};

class EmptyGuidanceView : public ICloudGuidance {
    Q_OBJECT
public:
    EmptyGuidanceView(AppModel& model, SetupServices* services, QWidget* parent = nullptr);
};

// The collapsed question about green-bubble texts under the guidance steps.
class TextForwardingNote : public QWidget {
    Q_OBJECT
public:
    explicit TextForwardingNote(QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QAbstractButton* toggle() const { return toggle_; }

private:
    bool expanded_ = false;
    QAbstractButton* toggle_;
    QWidget* answer_;
};

}  // namespace ostrel
