#pragma once

// The access page's card: three numbered instructions, a help line with its "Learn more"
// link, and the live status of the access watcher.

#include <QWidget>

#include <functional>

namespace ostrel {

class Spinner;
class DrawnSymbol;
class SetupLabel;

class AccessDetail : public QWidget {
    Q_OBJECT
public:
    // `learnMore` is told when "Learn more" is pressed; the link opens its article itself.
    AccessDetail(bool granted, bool notYet, std::function<void()> learnMore = {}, QWidget* parent = nullptr);

    void setStatus(bool granted, bool notYet);
    QString status() const;

    static QStringList instructions();
    static QString helpLine();
    // Granted wins over not-yet.
    static QString statusText(bool granted, bool notYet);

signals:
    // The card came on screen / left it: the access watcher polls only in between.
    void appeared();
    void disappeared();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SetupLabel* status_;
    QWidget* statusRow_;
    Spinner* spinner_;
    DrawnSymbol* check_ = nullptr;
    QWidget* mark_;
    bool granted_ = false;
};

}  // namespace ostrel
