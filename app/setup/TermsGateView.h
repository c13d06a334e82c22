#pragma once

// The terms step's detail: a tip about Messages in iCloud, and the card with the two
// acknowledgements (the documents, with their links, and the dependence on macOS) and
// the date of the current terms. The ticks belong to the setup flow.

#include <QWidget>

#include <functional>

class QCheckBox;
class QUrl;

namespace ostrel {

class SetupNavigation;

class TermsGateView : public QWidget {
    Q_OBJECT
public:
    // The documents' links open through `openUrl` (none: the desktop's browser).
    TermsGateView(SetupNavigation& navigation, std::function<void(const QUrl&)> openUrl = {}, QWidget* parent = nullptr);

    QCheckBox* docsBox() const { return docs_; }
    QCheckBox* platformBox() const { return platform_; }

    // The rich text of the first box: the sentence naming the three documents, each a link.
    static QString docsLabel();
    static QString termsURL();
    static QString privacyURL();
    static QString acceptableUseURL();
    static QString dateLine();

private:
    QCheckBox* docs_;
    QCheckBox* platform_;
};

}  // namespace ostrel
