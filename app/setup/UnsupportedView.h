#pragma once

// The screen for a Messages database that lacks tables or columns the reader needs: why
// Ostrel stops, the missing schema as copyable diagnostics, "Copy Details" and "Try Again".

#include "ostrelkit/messagesdb/SchemaProblem.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QPlainTextEdit;

namespace ostrel {

class AppModel;
class OnboardingScaffold;
class SecondaryGlassButton;
struct SetupServices;

class UnsupportedView : public QWidget {
    Q_OBJECT
public:
    UnsupportedView(std::vector<SchemaProblem> problems, AppModel& model, SetupServices* services,
                    QWidget* parent = nullptr);

    QString diagnostics() const;
    bool copied() const { return copied_; }
    // Copies the diagnostics; "Copied" shows only once the clipboard holds them.
    void copyDetails();

    QAbstractButton* copyButton() const;
    QAbstractButton* tryAgain() const { return tryAgain_; }
    OnboardingScaffold* scaffold() const { return scaffold_; }

private:
    std::vector<SchemaProblem> problems_;
    SetupServices* services_;
    OnboardingScaffold* scaffold_;
    SecondaryGlassButton* copy_ = nullptr;
    QAbstractButton* tryAgain_ = nullptr;
    QWidget* leading_ = nullptr;
    bool copied_ = false;
};

}  // namespace ostrel
