#include "app/style/SecondaryGlassButton.h"
#include "app/style/SettingRow.h"
#include "app/style/Switch.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Where a row's control shows: a capsule button's capsule, without the room its shadow takes.
QRect shownControl(QWidget* control, QWidget* row)
{
    QRect rect(control->mapTo(row, QPoint(0, 0)), control->size());
    if (auto* capsule = qobject_cast<CapsuleButton*>(control))
        rect = capsule->capsuleRect().toAlignedRect().translated(rect.topLeft());
    return rect;
}

// A row with a button is spaced as a row with a switch: the same height, the title right
// over its detail, the control's visible edge as far in from the card's edge.
TEST(SettingRow, ARowWithAButtonIsSpacedAsOneWithASwitch)
{
    QWidget card;
    auto* rows = new QVBoxLayout(&card);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* withSwitch = new SettingRow(QStringLiteral("Show Ostrel in the system tray"),
                                      QStringLiteral("Quick Copy is one click away."), std::nullopt, new Switch);
    auto* withButton = new SettingRow(QStringLiteral("Introduction"),
                                      QStringLiteral("Replay the welcome pages and the tour of the window."),
                                      std::nullopt, new SecondaryGlassButton(QStringLiteral("Replay")));
    rows->addWidget(withSwitch);
    rows->addWidget(withButton);
    rows->addStretch(1);
    card.resize(560, 400);
    card.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(withButton->height(), withSwitch->height());
    for (SettingRow* row : {withSwitch, withButton}) {
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const QLabel* title = labels[0]->text().startsWith(QLatin1String("Show")) ||
                                      labels[0]->text() == QLatin1String("Introduction")
                                  ? labels[0]
                                  : labels[1];
        const QLabel* detail = title == labels[0] ? labels[1] : labels[0];
        // The text's own line boxes, not the labels' stretched frames.
        const int titleBottom = title->y() + (title->height() + title->fontMetrics().height()) / 2;
        const int detailTop = detail->y() + (detail->height() - detail->heightForWidth(detail->width())) / 2;
        EXPECT_LE(detailTop - titleBottom, 4) << title->text().toStdString() << ": the detail drifts from its title";
        EXPECT_EQ(row->width() - 1 - shownControl(row->control(), row).right(), 16)
            << title->text().toStdString() << ": the control's edge";
    }
}

}  // namespace
}  // namespace ostrel
