/*
 * Pins down the segmented control from outside: ids choose the selection, clicks and keys report a
 * pick without moving it, hover follows the segment entered last, and screen readers meet a group
 * of radio buttons. Typically a test gives a Segments its items and a selection, sizes it to its
 * hint, then reads back indexes, the pill's rectangle, accessibility states or grabbed pixels. The
 * colour scheme and Motion's switches outlast a single test, so the fixture sets them before and
 * resets them after.
 */
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Each test pictures end states unless it says otherwise, and restores the switches.
class SegmentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setSystemColorScheme(ColorScheme::light);
        // Instant motion makes the pill and the hover highlight reach their end values within the
        // call that changes them, so tests can compare right away without a clock.
        Motion::setInstant(true);
    }
    void TearDown() override
    {
        Motion::setInstant(false);
        Motion::setReduceMotion(false);
        Motion::setKeyEventProbe({});
        setSystemColorScheme(std::nullopt);
    }

    static std::vector<Segments::Item> items(std::initializer_list<std::pair<const char*, const char*>> idsAndTitles)
    {
        std::vector<Segments::Item> result;
        // The two empty optionals are the spoken name and its value, so segments made here are
        // read out by their title.
        for (const auto& [id, title] : idsAndTitles)
            result.push_back({QString::fromUtf8(id), QString::fromUtf8(title), std::nullopt, std::nullopt});
        return result;
    }

    static bool spokenChecked(SegmentButton* button)
    {
        return QAccessible::queryAccessibleInterface(button)->state().checked;
    }
};

QColor over(const QColor& top, const QColor& bottom)
{
    // Each channel is the top's share plus what the bottom shows through: black at alpha 0.1 over
    // white gives 0 * 0.1 + 1 * 0.9 = 0.9. The bottom is taken as opaque, and so is the result.
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

void expectColorNear(const QColor& got, const QColor& want, const char* where)
{
    SCOPED_TRACE(std::string(where) + ": got " + got.name().toStdString() + ", want " + want.name().toStdString());
    EXPECT_NEAR(got.red(), want.red(), 3);
    EXPECT_NEAR(got.green(), want.green(), 3);
    EXPECT_NEAR(got.blue(), want.blue(), 3);
}

}  // namespace

TEST_F(SegmentsTest, AnEmptyListShowsOnlyASixBySixTrack)
{
    QWidget host;
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    auto* segments = new Segments(&host);
    segments->setItems({});
    EXPECT_EQ(segments->sizeHint(), QSize(6, 6));
    segments->setGeometry(0, 0, 6, 6);
    host.resize(6, 6);
    EXPECT_TRUE(segments->findChildren<SegmentButton*>().isEmpty());
    const QImage picture = host.grab().toImage();
    // At 6 by 6 the point (3, 3) lies in the middle of the capsule, while (0, 0) falls outside its
    // rounding and must stay the host's white.
    expectColorNear(picture.pixelColor(3, 3), over(Color::controlTrack().resolved(ColorScheme::light), Qt::white),
                    "centre of the track");
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white)) << "the capsule leaves its corners";
}

TEST_F(SegmentsTest, ASelectionMatchingNothingShowsNoPillAndEverySegmentCanHover)
{
    Segments segments;
    segments.setItems(items({{"day", "Day"}, {"week", "Week"}, {"all", "All"}}));
    // No item has the id "month", so both the index and the pill come back as empty optionals
    // rather than falling back to the first segment.
    segments.setSelection(QStringLiteral("month"));
    segments.resize(segments.sizeHint());
    EXPECT_FALSE(segments.selectedIndex());
    EXPECT_FALSE(segments.pillRect());
    for (int i = 0; i < segments.count(); ++i) {
        EXPECT_FALSE(spokenChecked(segments.segment(i))) << i;
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(segments.segment(i), &enter);
        EXPECT_EQ(segments.segment(i)->hoverLevel(), 1.0) << i;
    }
}

TEST_F(SegmentsTest, OnlyTheFirstOfTwoEqualIdsIsSelected)
{
    Segments segments;
    segments.setItems(items({{"a", "One"}, {"x", "Two"}, {"x", "Three"}}));
    // The first match wins: "x" stands at 1 and 2, so index 1 is chosen and the last segment stays
    // unchecked although its id is equal.
    segments.setSelection(QStringLiteral("x"));
    segments.resize(segments.sizeHint());
    ASSERT_EQ(segments.selectedIndex(), 1);
    ASSERT_TRUE(segments.pillRect());
    EXPECT_EQ(*segments.pillRect(), QRectF(segments.segment(1)->geometry()));
    EXPECT_FALSE(spokenChecked(segments.segment(0)));
    EXPECT_TRUE(spokenChecked(segments.segment(1)));
    EXPECT_FALSE(spokenChecked(segments.segment(2)));
}

TEST_F(SegmentsTest, KeysAndClicksActivateSegmentsButOnlyTheCallerMovesThePill)
{
    Segments segments;
    segments.setItems(items({{"chatgpt", "ChatGPT"}, {"claude", "Claude"}, {"gemini", "Gemini"}}));
    segments.setSelection(QStringLiteral("claude"));
    std::vector<QString> picked;
    segments.setOnSelect([&picked](const Segments::Item& item) { picked.push_back(item.id); });
    segments.resize(segments.sizeHint());
    segments.show();

    // Space goes to an unselected segment and the click to the one already selected; both are
    // reported, so the callback is not limited to changes.
    QTest::keyClick(segments.segment(2), Qt::Key_Space);
    QTest::mouseClick(segments.segment(1), Qt::LeftButton, {}, segments.segment(1)->rect().center());
    EXPECT_EQ(picked, (std::vector<QString>{QStringLiteral("gemini"), QStringLiteral("claude")}));
    EXPECT_EQ(segments.selectedIndex(), 1);  // the control never selects by itself

    // A click in the corner of a segment, outside its capsule, does not reach it.
    // (QTest takes the point 0,0 for "the centre".)
    QTest::mouseClick(segments.segment(0), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(picked.size(), 2U) << picked.back().toStdString();
}

TEST_F(SegmentsTest, HoverStaysWithTheSegmentEnteredLast)
{
    Segments segments;
    segments.setItems(items({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    segments.setSelection(QStringLiteral("a"));
    segments.resize(segments.sizeHint());
    // Events are sent straight to a segment instead of moving the pointer, which lets the test
    // choose the order in which enter and leave arrive.
    const auto enter = [&](int i) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(segments.segment(i), &event);
    };
    const auto leave = [&](int i) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(segments.segment(i), &event);
    };
    enter(1);
    enter(2);
    leave(1);  // the leave of the old segment arrives after the enter of the new one
    // A leave clears the hover only if it comes from the segment that holds it: the leave of 1 is
    // ignored while 2 is hovered, and the leave of 2 empties it.
    EXPECT_EQ(segments.hoveredIndex(), 2);
    EXPECT_EQ(segments.segment(2)->hoverLevel(), 1.0);
    EXPECT_EQ(segments.segment(1)->hoverLevel(), 0.0);
    leave(2);
    EXPECT_FALSE(segments.hoveredIndex());
    enter(0);  // the selected segment never shows the faint highlight
    EXPECT_EQ(segments.hoveredIndex(), 0);
    EXPECT_EQ(segments.segment(0)->hoverLevel(), 0.0);
}

TEST_F(SegmentsTest, ThePillSlidesOnlyForAChangeThatMayAnimate)
{
    struct Case {
        const char* what;
        bool reduceMotion;
        bool keyEvent;
        bool slides;
    };
    const Case cases[] = {
        {"a click", false, false, true},
        {"under Reduce Motion", true, false, false},
        {"under a key press", false, true, false},
    };
    // The fixture made motion instant, which would keep even the click from sliding.
    Motion::setInstant(false);
    for (const Case& c : cases) {
        Segments segments;
        segments.setItems(items({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}));
        segments.setSelection(QStringLiteral("a"));
        segments.resize(segments.sizeHint());
        Motion::setReduceMotion(c.reduceMotion);
        Motion::setKeyEventProbe([&c] { return c.keyEvent; });
        segments.setSelection(QStringLiteral("c"));
        const QRectF target(segments.segment(2)->geometry());
        // No time passes between the choice and this reading, so a sliding pill has not arrived on
        // its target yet while a jumping one already equals it. The chosen segment is announced as
        // checked either way, without waiting for the pill.
        EXPECT_EQ(*segments.pillRect() != target, c.slides) << c.what;
        EXPECT_TRUE(spokenChecked(segments.segment(2))) << c.what;
    }
}

TEST_F(SegmentsTest, SpokenNamesReplaceTitlesAndCarryTheirValue)
{
    Segments segments;
    // The fields are id, title, spoken name and value. The value becomes the description only
    // beside a spoken name: "a" has both, "b" has a name alone, and "c" has a value without a
    // name, so its value is dropped.
    segments.setItems({
        {QStringLiteral("a"), QStringLiteral("7d"), QStringLiteral("Last week"), QStringLiteral("1,204 messages")},
        {QStringLiteral("b"), QStringLiteral("All"), QStringLiteral("Everything"), std::nullopt},
        {QStringLiteral("c"), QStringLiteral("Custom"), std::nullopt, QStringLiteral("never read")},
    });
    const auto spoken = [&](int i, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(segments.segment(i))->text(kind).toStdString();
    };
    EXPECT_EQ(spoken(0, QAccessible::Name), "Last week");
    EXPECT_EQ(spoken(0, QAccessible::Description), "1,204 messages");
    EXPECT_EQ(spoken(1, QAccessible::Name), "Everything");
    EXPECT_EQ(spoken(1, QAccessible::Description), "");
    EXPECT_EQ(spoken(2, QAccessible::Name), "Custom");
    EXPECT_EQ(spoken(2, QAccessible::Description), "");
}

TEST_F(SegmentsTest, ScreenReadersMeetANamedGroupOfRadioButtonsTheChosenOneChecked)
{
    Segments segments;
    segments.setAccessibleName(QStringLiteral("How much"));
    segments.setItems(items({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}));
    segments.setSelection(QStringLiteral("a"));
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&segments);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "How much");
    for (int i = 0; i < segments.count(); ++i) {
        QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(segments.segment(i));
        EXPECT_EQ(choice->role(), QAccessible::RadioButton) << i;
        EXPECT_TRUE(choice->state().checkable) << i;
        EXPECT_EQ(choice->state().checked, i == 0) << i;
    }
    segments.setSelection(QStringLiteral("c"));
    EXPECT_TRUE(spokenChecked(segments.segment(2)));
    EXPECT_FALSE(spokenChecked(segments.segment(0)));
}

TEST_F(SegmentsTest, NewTitlesKeepTheSegmentsWithTheKeyboardAndTheirPlaceInTheTabOrder)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* segments = new Segments(&window);
    segments->setItems(items({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}));
    // A new widget joins the end of the window's focus chain, so creating this field last puts it
    // behind the segments. A segment added later would likewise land behind this field unless the
    // control moves it into place, which the case with Delta checks.
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(segments);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    segments->segment(1)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(segments->segment(1)->hasFocus());

    struct Case {
        const char* what;
        std::vector<Segments::Item> items;
    };
    // The cases run in turn on one control, which goes from three segments to three, then four,
    // then three; the second one must hold the focus throughout.
    const Case cases[] = {
        {"new titles", items({{"a", "Alpha"}, {"b", "Beta, 6 months"}, {"c", "Gamma"}})},
        {"one more segment", items({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}, {"d", "Delta"}})},
        {"one fewer again", items({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}})},
    };
    for (const Case& c : cases) {
        const size_t count = c.items.size();
        segments->setItems(c.items);
        ASSERT_EQ(segments->count(), static_cast<int>(count)) << c.what;
        EXPECT_TRUE(segments->segment(1)->hasFocus()) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), segments->segment(1)) << c.what;
        std::vector<QWidget*> order;
        // The focus chain is a ring that also holds widgets Tab does not stop at, such as the
        // control itself; those are filtered out. The limit of ten ends the walk should `after`
        // not turn up.
        for (QWidget* next = before->nextInFocusChain(); next != after && order.size() < 10; next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus)
                order.push_back(next);
        std::vector<QWidget*> wanted;
        for (int i = 0; i < segments->count(); ++i)
            wanted.push_back(segments->segment(i));
        EXPECT_EQ(order, wanted) << c.what << ": Tab goes through the segments in their order, between their neighbours";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(segments->segment(1))->text(QAccessible::Name),
                  c.items[1].title) << c.what;
    }
}

// The chosen segment's white title reads at 4.5:1 or more on its pill, in either scheme.
TEST_F(SegmentsTest, TheChosenTitleReadsOnThePillInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        setSystemColorScheme(scheme);
        Segments control;
        control.setItems(items({{"all", "Everything"}, {"year", "Last year"}}));
        control.setSelection(QStringLiteral("all"));
        control.resize(control.sizeHint());
        control.show();
        QCoreApplication::processEvents();
        const std::optional<QRectF> pill = control.pillRect();
        ASSERT_TRUE(pill.has_value());
        const QImage picture = control.grab().toImage();
        // Inside the pill's rounded start, clear of the title: the ground the words stand on.
        const QPoint inside(static_cast<int>(pill->left() + pill->height() * 0.4), static_cast<int>(pill->center().y()));
        // The title's own pixels are not read: white is compared with the ground beside the words.
        // With a pill 30 high starting at 3, that point is 3 + 12 = 15 along. 4.5 is the WCAG
        // minimum for text of normal size.
        const double contrast = test::contrastRatio(picture.pixelColor(inside), Qt::white);
        EXPECT_GE(contrast, 4.5) << "the chosen title reads at " << contrast << ":1 on "
                                 << picture.pixelColor(inside).name().toStdString();
    }
}

namespace {

// The most any of the first three pixels from `from` inward, along the middle row, stands out
// from `ground`.
double edgeAt(const QImage& picture, int from, int step, int row, const QColor& ground)
{
    // A contrast ratio is 1 for equal colours, so a result of 1 means nothing stood out. Taking
    // the strongest of three pixels accepts a thin or softened edge wherever among them it falls.
    // With a step of -1 from 20, it looks at 20, 19 and 18.
    double strongest = 1;
    for (int i = 0; i < 3; ++i)
        strongest = std::max(strongest, test::contrastRatio(picture.pixelColor(from + i * step, row), ground));
    return strongest;
}

// The control shows where it begins and ends at 3:1 or more on the paper around it, and the
// chosen segment's pill shows on the track beside it, in either scheme, with a segment under
// the pointer or not.
TEST_F(SegmentsTest, TheControlAndItsChosenPillShowOnThePaperInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const char* const name = scheme == ColorScheme::dark ? "dark" : "light";
        setSystemColorScheme(scheme);
        QWidget window;
        test::giveScheme(window, scheme);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* control = new Segments(&window);
        control->setItems(items({{"all", "Everything"}, {"year", "Last year"}, {"month", "Last month"}}));
        control->setSelection(QStringLiteral("all"));
        // Left alignment keeps the control at its own width, so paper is left beside it; the
        // margin of 12 leaves room for the paper sample 4 pixels before its start.
        layout->addWidget(control, 0, Qt::AlignLeft);
        window.show();
        QCoreApplication::processEvents();
        for (const bool hovering : {false, true}) {
            if (hovering) {
                // The last segment is hovered, not the one next to the pill, so the track sampled
                // beside the pill is free of the highlight.
                QTest::mouseMove(control->segment(2), control->segment(2)->rect().center());
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(control->segment(2), &enter);
                QCoreApplication::processEvents();
            }
            const QImage picture = window.grab().toImage();
            const QRect area = control->geometry();
            const int row = area.center().y();
            const QColor paper = picture.pixelColor(area.left() - 4, row);
            const std::string what = std::string(name) + (hovering ? ", a segment under the pointer" : "");
            const double start = edgeAt(picture, area.left(), 1, row, paper);
            const double end = edgeAt(picture, area.right(), -1, row, paper);
            EXPECT_GE(start, 3.0) << what << ": the control's start, on the pill, shows at " << start << ":1";
            EXPECT_GE(end, 3.0) << what << ": the control's end shows at " << end << ":1";
            // Beside the pill's end, clear of the next title: the track it lies on.
            const int pillEnd = area.left() + static_cast<int>(control->pillRect()->right());
            // QRectF's right() is left plus width, one past the last column: a pill from 3 with
            // width 90 gives 93, so the first pixel lies beside it and the next two on it, while
            // the track is read 3 pixels further out.
            const double chosen = edgeAt(picture, pillEnd, -1, row, picture.pixelColor(pillEnd + 3, row));
            EXPECT_GE(chosen, 3.0) << what << ": the chosen pill shows on the track at " << chosen << ":1";
        }
    }
}

}  // namespace
