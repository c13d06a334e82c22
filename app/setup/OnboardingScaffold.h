#pragma once

// The full-window page of setup and of the database screens: an illustration sized to the
// room the text leaves, a title and a message, a detail, and an actions bar at the foot
// with the page dots between its left-hand and right-hand buttons.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QSpacerItem;
class QVBoxLayout;

namespace ostrel {

class OnboardingDots;
class SetupLabel;

class OnboardingScaffold : public QWidget {
    Q_OBJECT
public:
    // Makes the illustration for the height the page grants it; none: the room stays empty.
    using Hero = std::function<QWidget*(int height)>;

    struct Content {
        int page = 0;
        bool forward = true;
        int dots = 0;
        int current = 0;
        int actionsWidth = 560;
        QString title;
        QString message;
        Hero hero;
        QWidget* detail = nullptr;
        QList<QWidget*> leading;
        QList<QWidget*> trailing;
        // Pressed by Return while it is visible and enabled.
        QAbstractButton* defaultButton = nullptr;
    };

    explicit OnboardingScaffold(QWidget* parent = nullptr);

    // Replaces everything the page shows; the old widgets are deleted.
    void setContent(Content content);
    const Content& content() const { return content_; }
    // Changes of one part that keep the rest (and its state) as it is.
    void setTexts(const QString& title, const QString& message);
    void setHero(Hero hero);
    void setActions(QList<QWidget*> leading, QList<QWidget*> trailing, QAbstractButton* defaultButton, int actionsWidth);
    void setDots(int dots, int current);

    // This page comes on screen in the place of `leaving`, a page of the same size: pictures
    // of the old page's parts, laid over `host` (a widget holding both), slide out while this
    // page's parts slide in.
    void takeOver(OnboardingScaffold& leaving, QWidget* host);
    // Whether the page stands still: no part sliding in, the dots' highlight in place.
    bool atRest() const;
    // Takes the pictures a page taking over slides out, ahead of the change, one part at a
    // time: the next part not yet pictured that has come to its place, the illustration only
    // when `withHero` (it may still be moving). Returns whether it took one. A part's picture
    // is kept until anything in that part paints again, moves, resizes, shows, hides or takes
    // input, or until the pictures are forgotten; a part without one is pictured as it
    // leaves.
    bool pictureNextPart(bool withHero);
    bool partsPictured() const;
    // Whether the parts other than the illustration are pictured.
    bool partsPicturedButHero() const;
    void forgetPictures();

    // Where a part of the page starts (inserting) or ends (leaving) its slide, for a part
    // that slides `distance` pixels; under Reduce Motion parts only fade.
    static QPointF slideOffset(double distance, bool forward, bool inserting, bool reduceMotion);

    // The hero's height in a page `available` high whose text and detail take `rest`: from
    // 140 to 300 points; a window too short for the page at 140 draws the gaps closer and
    // gives up as much of the picture as the page needs to show whole, down to 48 points.
    static constexpr int smallestHero = 140;
    static constexpr int largestHero = 300;
    static constexpr int tightestHero = 48;
    static int heroHeight(int available, int rest);
    int heroHeight() const;
    QString title() const;
    QString message() const;
    OnboardingDots* dots() const { return dots_; }
    QWidget* detail() const { return content_.detail; }
    QWidget* hero() const { return hero_; }

signals:
    // The pictures taken ahead no longer show the page as it is.
    void picturesForgotten();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ActionsBar;

    void pressDefault();
    // How far a part slides when the page changes, and how long it waits.
    struct Slide {
        double distance;
        double delay;
    };
    std::vector<std::pair<QWidget*, Slide>> slidingParts() const;
    // A new page's parts slide in while pictures of the old ones slide out.
    void slideOut(QWidget* host, bool forward);
    void slideIn(bool forward);
    void placeHero();
    int restHeight() const;

    struct Picture {
        QPixmap pixmap;  // none: the part was hidden, nothing slides out
        QRect place;  // in the page
    };
    // The part `watched` belongs to, as its place among the sliding parts; -1 for none.
    int partOf(QObject* watched) const;
    bool pictureable(int part, bool withHero) const;
    void picture(int part);
    void forgetPicture(int part);
    void watchParts();

    Content content_;
    QWidget* heroRoom_;
    QSpacerItem* heroGap_ = nullptr;  // between the illustration and the title
    // The page's other gaps: above the illustration, under the message and under the detail;
    // a window too short for the page at its smallest illustration draws them closer.
    QSpacerItem* topGap_ = nullptr;
    QSpacerItem* messageGap_ = nullptr;
    QSpacerItem* detailGap_ = nullptr;
    QBoxLayout* outer_ = nullptr;
    QBoxLayout* page_ = nullptr;
    bool tight_ = false;
    void setTight(bool tight);
    QPointer<QWidget> hero_;
    SetupLabel* title_;
    SetupLabel* message_;
    QWidget* detailRoom_;
    QVBoxLayout* detailLayout_;
    ActionsBar* actions_;
    OnboardingDots* dots_;
    bool placing_ = false;
    // One for each sliding part, in their order.
    std::vector<std::optional<Picture>> pictures_;
    bool watching_ = false;
    bool picturing_ = false;
};

}  // namespace ostrel
