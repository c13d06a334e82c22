#pragma once

// The inspector column at the right of the transcript page: one scrolling column of the
// review list, the prompt with its topic, preview and secret warning, the include switches
// and the facts of the range. It keeps nothing of its own: every control reads the model
// and writes through it, and the whole column is disabled while no records are loaded. A new
// prompt fades the topic field in or out and cross-fades the preview.

#include <QWidget>

#include <optional>
#include <string>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QMenu;

namespace ostrel {

class AppModel;
class CopperLinkButton;
class GlassMenuButton;
class MotionValue;
class Switch;

class PageInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 260;
    static constexpr int idealWidth = 280;
    static constexpr int maximumWidth = 340;

    explicit PageInspector(AppModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // What the Prompt section shows now.
    QString previewText() const;
    bool showsSecretWarning() const;
    // How far a change of prompt has gone: the topic field's opacity, and the preview's
    // crossing from the old text (0) to the new one (1).
    double topicOpacity() const;
    double previewCrossing() const;

private:
    QWidget* section(const QString& title, QWidget* content);
    QWidget* promptSection();
    QWidget* includeSection();
    QWidget* toggle(const QString& title, Switch*& made);
    void refreshEnabled();
    void refreshPrompt();
    void showTopic(bool shown, bool animated);
    void refreshInclude();

    AppModel& model_;
    QWidget* column_ = nullptr;
    QMenu* pickerMenu_ = nullptr;
    GlassMenuButton* picker_ = nullptr;
    QLineEdit* topic_ = nullptr;
    MotionValue* topicShown_ = nullptr;
    QGraphicsOpacityEffect* topicFade_ = nullptr;
    std::optional<std::string> shownPromptID_;  // the prompt the section was last drawn for
    bool drawn_ = false;
    QWidget* preview_ = nullptr;
    QWidget* warning_ = nullptr;
    CopperLinkButton* secondLink_ = nullptr;
    Switch* mediaTags_ = nullptr;
    Switch* reactions_ = nullptr;
    Switch* groupEvents_ = nullptr;
    QWidget* groupEventsRow_ = nullptr;
};

}  // namespace ostrel
