/*
 * Lays out the welcome page's centred row of numbered pills and the privacy line beneath it.
 * beats() supplies the words, and the constructor derives each pill's number and entrance position
 * from the word's index. For screen readers the row is a single text: a factory recognises it by
 * its object name and gives it an interface without children.
 */
#include "app/setup/WelcomeDetail.h"

#include "app/setup/PrivacyLine.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNumber.h"
#include "app/setup/SetupStagger.h"
#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// A capsule in the panel colour with a hairline, holding a badge and a word.
class Pill : public QWidget {
public:
    Pill(int number, const QString& beat)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 14, 4);
        row->setSpacing(8);
        row->addWidget(new SetupNumber(number));
        row->addWidget(new SetupLabel(beat, 13, QFont::DemiBold, Color::textPrimary()));
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The one-pixel pen is centred on the outline, so half a pixel is taken off each side to
        // keep it inside the widget. At a height of 32 the capsule is 31 high with a radius of
        // 15.5.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
        painter.setBrush(Color::panelBackground().resolved(this));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
};

// The constructor sets this name and the factory looks for it; it is the only thing that tells the
// row from other plain widgets.
constexpr const char* beatsName = "welcomeBeats";

// The row of pills is one line of text to screen readers, its pieces hidden under it.
class BeatsAccessible : public QAccessibleWidget {
public:
    explicit BeatsAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* beatsAccessible(const QString& className, QObject* object)
{
    // Both tests are needed: nearly every widget is also offered under its base class QWidget, and
    // those without the name must get null so that Qt carries on.
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String(beatsName))
        return new BeatsAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

WelcomeDetail::WelcomeDetail(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Installed before the row exists, so the first interface made for the row can already be the
    // special one.
    installAccessibleFactory(beatsAccessible);
    auto* pills = new QWidget;
    pills->setObjectName(QLatin1String(beatsName));
    auto* row = new QHBoxLayout(pills);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Equal stretches before and after the pills keep them in the middle.
    row->addStretch(1);
    const QStringList all = beats();
    for (int i = 0; i < all.size(); ++i) {
        auto* pill = new Pill(i + 1, all[i]);
        // Three beats take positions 2, 3 and 4, and the privacy line follows at 5. A fourth beat
        // would share that 5 unless the line's position moved as well.
        SetupStagger::enter(pill, i + 2);
        row->addWidget(pill);
    }
    row->addStretch(1);
    // One sentence for the row, whatever the beats.
    pills->setAccessibleName(QStringLiteral("Three steps: who, how much, which AI"));
    column->addWidget(pills);
    auto* privacy = new PrivacyLine;
    SetupStagger::enter(privacy, 5);
    column->addWidget(privacy);
}

QStringList WelcomeDetail::beats()
{
    return {QStringLiteral("Who"), QStringLiteral("How much"), QStringLiteral("Which AI")};
}

}  // namespace ostrel
