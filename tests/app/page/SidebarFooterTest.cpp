#include "app/page/SidebarFooter.h"

#include "app/style/Motion.h"
#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"

#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace ostrel;

namespace {

using SidebarFooterTest = test::ReadyModelTest;

// The rectangles of the paints a widget receives.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

}  // namespace

TEST_F(SidebarFooterTest, WhileIndexingOnlyTheTurningMarkIsRepainted)
{
    if (Motion::reduceMotion() || Motion::instant())
        GTEST_SKIP() << "the mark does not turn without motion";
    SidebarFooter footer(*model);
    footer.resize(260, footer.sizeHint().height());
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer, 60000));
    model->setIsIndexingContent(true);
    // The line changes with the state: that repaint is the whole footer's.
    QTest::qWait(50);
    EXPECT_EQ(footer.text(), QStringLiteral("Indexing messages for search"));

    PaintRecorder recorder;
    footer.installEventFilter(&recorder);
    // The mark's frames come as often as this machine's speed lets them: the test waits for three.
    test::processEventsUntil([&] { return recorder.rects.size() >= 3; });
    footer.removeEventFilter(&recorder);
    ASSERT_GE(recorder.rects.size(), 3u) << "the mark turns";
    // The mark sits 16 points in, 12 wide; the line starts 6 points after it.
    for (const QRect& rect : recorder.rects)
        EXPECT_LT(rect.right(), 34) << "a turn repainted up to x = " << rect.right();
}

// The line says what the list stands on: a database being replaced comes before the index
// being built, which comes before the privacy line; a screen reader hears the same line.
TEST_F(SidebarFooterTest, TheLineFollowsTheModel)
{
    SidebarFooter footer(*model);
    const struct {
        bool replacing;
        bool indexing;
        QString line;
    } cases[] = {
        {true, true, QString::fromUtf8(AppModel::databaseReplacedLine.data(),
                                       static_cast<qsizetype>(AppModel::databaseReplacedLine.size()))},
        {true, false, QString::fromUtf8(AppModel::databaseReplacedLine.data(),
                                        static_cast<qsizetype>(AppModel::databaseReplacedLine.size()))},
        {false, true, QStringLiteral("Indexing messages for search")},
        {false, false, QStringLiteral("Private. It stays on this computer.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        model->setDatabaseBeingReplaced(c.replacing);
        model->setIsIndexingContent(c.indexing);
        EXPECT_EQ(footer.text().toStdString(), c.line.toStdString());
        EXPECT_EQ(footer.accessibleName().toStdString(), c.line.toStdString());
    }
}
