#include "app/timeline/RelationshipTimeline.h"

#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/ControlColors.h"
#include "app/style/Motion.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/timeline/ExactDates.h"
#include "app/timeline/ExactDatesPanel.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelineFigures.h"
#include "app/timeline/TimelineHeader.h"
#include "app/timeline/TimelinePointerLayer.h"

#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"
#include "app/timeline/TimelineFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// The panel over a real model with the first generated conversation open, in US English
// on UTC, animations at their ends.
class RelationshipTimelineTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        Motion::setInstant(true);
        model->select(model->conversations().at(0).id);
        home.settle();
        ASSERT_TRUE(model->timeline());
        ASSERT_GE(model->timeline()->bins.size(), 3u);
        panel = std::make_unique<RelationshipTimeline>(*model, home.scheduler);
        panel->resize(600, panel->sizeHint().height());
        panel->show();
    }
    void TearDown() override
    {
        panel.reset();
        Motion::setInstant(false);
        if (savedZone_)
            icu::TimeZone::adoptDefault(savedZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

    TimelinePointerLayer* layer() const { return panel->chart()->pointerLayer(); }
    QAccessibleInterface* button() const { return QAccessible::queryAccessibleInterface(layer()); }
    const ConversationTimeline& timeline() const { return *model->timeline(); }

    std::unique_ptr<RelationshipTimeline> panel;

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

TEST_F(RelationshipTimelineTest, ScreenReadersSeeOneAdjustableButton)
{
    QAccessibleInterface* element = button();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), "Conversation timeline");
    EXPECT_EQ(element->text(QAccessible::Description),
              panel->summary() + " Opens the timeline. Left and Right move the start date.");
    EXPECT_EQ(element->text(QAccessible::Value), panel->summary());
    EXPECT_TRUE(element->text(QAccessible::Value).endsWith("Fits " + QString::fromStdString(model->target().name) + ".") ||
                element->text(QAccessible::Value).contains("Too long for "))
        << element->text(QAccessible::Value).toStdString();
    EXPECT_TRUE(element->state().focusable);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(),
                                                   QAccessibleActionInterface::increaseAction(),
                                                   QAccessibleActionInterface::decreaseAction(),
                                                   QAccessibleActionInterface::setFocusAction()}));

    // Press on the collapsed panel expands it and tells the window.
    QSignalSpy expandedChanged(panel.get(), &RelationshipTimeline::expandedChanged);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(panel->expanded());
    ASSERT_EQ(expandedChanged.count(), 1);
    EXPECT_EQ(expandedChanged.at(0).at(0).toBool(), true);
    EXPECT_EQ(element->text(QAccessible::Description),
              panel->summary() + " Opens exact date fields. Left and Right move the start date.");

    // Expanded, press opens the exact dates.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(panel->state().showingDates);
    ASSERT_NE(panel->datesPanel(), nullptr);
    panel->setShowingDates(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->datesPanel(), nullptr);
}

TEST_F(RelationshipTimelineTest, IncreaseMovesTheStartOneBinEarlierAndDecreaseBack)
{
    const auto& bins = timeline().bins;
    const Date lastDay{bins.back().end.unixSeconds - 1};
    model->setCustomRange(bins.at(2).start, lastDay);
    home.settle();
    const auto start = [this] { return model->customRange() ? model->customRange()->lower : Date{}; };
    button()->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_EQ(start(), bins.at(1).start) << "one bin earlier";
    EXPECT_EQ(model->customRange()->upper, lastDay) << "the end stays";
    home.settle();

    // Keys act only while the layer has focus: Left increments, Right decrements.
    layer()->setFocus();
    QTest::keyClick(layer(), Qt::Key_Left);
    EXPECT_EQ(start(), bins.at(0).start);
    home.settle();
    QTest::keyClick(layer(), Qt::Key_Left);
    EXPECT_EQ(start(), bins.at(0).start) << "the first bin: the start stays at its start";
    home.settle();
    QTest::keyClick(layer(), Qt::Key_Right);
    EXPECT_EQ(start(), bins.at(1).start);
    home.settle();
    QTest::keyClick(layer(), Qt::Key_Space);
    EXPECT_TRUE(panel->expanded()) << "Space is the default action";
}

// A key given on the timeline while the page of the row just reached is on its way acts on
// that conversation's timeline once its page is there: never on the previous page's bins, nor
// lost when the new conversation's scope is set. The page makes a new timeline for the new
// conversation, so the key holds also when the view that took it is gone by then.
TEST_F(RelationshipTimelineTest, AKeyGivenWhileThePageIsOnItsWayActsOnTheConversationReached)
{
    const std::vector<TimelineBin> firstBins = timeline().bins;
    std::optional<std::string> reached;
    ConversationTimeline reachedTimeline;
    for (size_t at = 1; at < model->conversations().size() && !reached; ++at) {
        const std::string id = model->conversations().at(at).id;
        model->select(id);
        home.settle();
        if (model->timeline() && model->timeline()->bins.size() >= 3 &&
            model->timeline()->bins.at(1).start != firstBins.at(1).start) {
            reached = id;
            reachedTimeline = *model->timeline();
        }
    }
    ASSERT_TRUE(reached) << "a conversation with bins of its own";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "its view replaced with the page" : "the same view");
        model->select(model->conversations().at(0).id);
        home.settle();
        ASSERT_EQ(model->preset(), DatePreset::all);
        panel = std::make_unique<RelationshipTimeline>(*model, home.scheduler);
        panel->resize(600, panel->sizeHint().height());
        panel->show();
        layer()->setFocus();

        model->select(*reached);
        QTest::keyClick(layer(), Qt::Key_Right);
        EXPECT_EQ(model->preset(), DatePreset::all) << "nothing is chosen on the page that is going";
        if (replaced)
            panel.reset();
        home.settle();
        EXPECT_EQ(model->preset(), DatePreset::custom) << "the key is not lost";
        ASSERT_TRUE(model->customRange());
        EXPECT_EQ(model->customRange()->lower, reachedTimeline.bins.at(1).start)
            << "one bin later on the reached conversation's own timeline";
    }
}

TEST_F(RelationshipTimelineTest, AClickExpandsAndADragCommitsWithoutRedrawingTheBars)
{
    // A press and release without movement on the collapsed strip only expands it.
    const int renders = model->renderCount();
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(panel->expanded());
    EXPECT_EQ(model->renderCount(), renders);
    panel->resize(600, panel->sizeHint().height());
    panel->chart()->repaint();
    const int draws = panel->chart()->layerDraws();

    const int y = layer()->height() / 2;
    QTest::mousePress(layer(), Qt::LeftButton, {}, QPoint(200, y));
    for (int x = 201; x <= 420; x += 7) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), layer()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layer(), &move);
        panel->chart()->repaint();
    }
    EXPECT_EQ(panel->chart()->layerDraws(), draws) << "a drag only blits the bar layers";
    ASSERT_TRUE(panel->state().brush);
    const DateRange brushed = *panel->state().brush;
    QTest::mouseRelease(layer(), Qt::LeftButton, {}, QPoint(420, y));
    EXPECT_FALSE(panel->state().brush);
    EXPECT_FALSE(panel->state().drag);
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_EQ(model->customRange(), (DateRange{brushed.lower, Date{brushed.upper.unixSeconds - 1}}));
}

TEST_F(RelationshipTimelineTest, HeaderButtonsTrimPostsOnceAndDoneCollapses)
{
    panel->setExpanded(true);
    TimelineHeader* header = panel->header();
    EXPECT_EQ(header->doneButton()->toolTip(), "Close the timeline (Esc)");
    // A plan far too small for the conversation offers Trim to Fit.
    model->setPlan(PlanTier{"Tiny", 50});
    ASSERT_FALSE(header->trimButton()->isHidden());
    EXPECT_EQ(header->trimButton()->toolTip(),
              QString::fromStdString("Narrow the range so it fits " + TimelineFigures::targetLabel(panel->scene()) +
                                     " (Ctrl+Alt+Shift+T)"));
    QSignalSpy trims(panel.get(), &RelationshipTimeline::trimToFit);
    QTest::mouseClick(header->trimButton(), Qt::LeftButton, {}, header->trimButton()->rect().center());
    EXPECT_EQ(trims.count(), 1);

    QSignalSpy expandedChanged(panel.get(), &RelationshipTimeline::expandedChanged);
    QTest::mouseClick(header->doneButton(), Qt::LeftButton, {}, header->doneButton()->rect().center());
    EXPECT_FALSE(panel->expanded());
    EXPECT_EQ(expandedChanged.count(), 1);
    QAccessibleInterface* limit = QAccessible::queryAccessibleInterface(panel->chart()->limitMarker());
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->text(QAccessible::Name), "AI limit") << "collapsed: no target in the name";
}

// A brushed range is made of whole bins, while the header names the first and the last message
// inside it: the exact dates open on the dates the header shows, not on the bins' edges.
TEST_F(RelationshipTimelineTest, TheExactDatesOpenOnTheRangeTheHeaderShows)
{
    panel->setExpanded(true);
    panel->resize(600, panel->sizeHint().height());
    const int y = layer()->height() / 2;
    QTest::mousePress(layer(), Qt::LeftButton, {}, QPoint(150, y));
    for (int x = 151; x <= 430; x += 7) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), layer()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layer(), &move);
    }
    QTest::mouseRelease(layer(), Qt::LeftButton, {}, QPoint(430, y));
    ASSERT_EQ(model->preset(), DatePreset::custom);
    home.settle();
    ASSERT_TRUE(processEventsUntil([this] { return TimelineFigures::settled(panel->scene(), panel->state()); }));
    const DateRange shown = TimelineFigures::titleRange(panel->scene(), panel->state());
    const DateRange scope = *model->customRange();
    const auto day = [](Date date) {
        const auto parts = *ExactDates::dayOf(date);
        return QDate(parts.year, parts.month, parts.day);
    };
    ASSERT_TRUE(day(shown.lower) != day(scope.lower) || day(shown.upper) != day(scope.upper))
        << "the brushed bins begin and end on days with messages: nothing to tell apart";

    QTest::mouseClick(panel->header()->datesButton(), Qt::LeftButton);
    ExactDatesPanel* dates = panel->datesPanel();
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->fromField()->date(), day(shown.lower));
    EXPECT_EQ(dates->toField()->date(), day(shown.upper));
}

TEST_F(RelationshipTimelineTest, ExactDatesSeedFromTheScopeAndReturnUsesThem)
{
    bool done = false;
    {
        ExactDatesPanel dates(*model, home.scheduler.currentDate(), [&] { done = true; });
        const DateRange span = *model->conversationSpan();
        const auto first = *ExactDates::dayOf(span.lower);
        EXPECT_EQ(dates.fromField()->date(), QDate(first.year, first.month, first.day)) << "All: the whole conversation";
        EXPECT_EQ(dates.fromField()->accessibleName(), "From");
        EXPECT_EQ(dates.toField()->accessibleName(), "To");
        EXPECT_EQ(dates.fromField()->minimumDate(), dates.fromField()->date());

        // From after To: both whole days, earlier first.
        const QDate from = dates.toField()->date();
        const QDate to = from.addDays(-7);
        dates.fromField()->setDate(from);
        dates.toField()->setDate(to);
        QTest::keyClick(&dates, Qt::Key_Return);
        EXPECT_TRUE(done);
        const Date lower = *ExactDates::startOf({to.year(), to.month(), to.day()});
        const Date upper = *ExactDates::startOf({from.year(), from.month(), from.day()});
        EXPECT_EQ(model->customRange(), (DateRange{lower, Date{upper.unixSeconds + 86399}}));
    }
    home.settle();

    done = false;
    model->setPreset(DatePreset::ninetyDays);
    ExactDatesPanel dates(*model, home.scheduler.currentDate(), [&] { done = true; });
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(dates.quickButton(DatePreset::ninetyDays));
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(dates.quickButton(DatePreset::sixMonths));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), "Last 3 months");
    EXPECT_EQ(other->text(QAccessible::Name), "Last 6 months");
    EXPECT_TRUE(current->state().selected) << "the current preset is selected";
    EXPECT_FALSE(other->state().selected);
    const int renders = model->renderCount();
    QTest::mouseClick(dates.quickButton(DatePreset::ninetyDays), Qt::LeftButton);
    EXPECT_TRUE(done);
    EXPECT_EQ(model->renderCount(), renders) << "the current preset changes nothing";
}

// A screen reader speaks a field's new text only when the value it reads has changed since it
// last spoke: every new date of a date field gives it a new value.
TEST_F(RelationshipTimelineTest, EveryNewDateOfADateFieldIsANewValueToScreenReaders)
{
    ExactDatesPanel dates(*model, home.scheduler.currentDate(), [] {});
    for (QDateEdit* edit : {dates.fromField(), dates.toField()}) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->valueInterface(), nullptr) << edit->accessibleName().toStdString();
        edit->setDate(edit->minimumDate().addDays(3));
        std::vector<double> heard{field->valueInterface()->currentValue().toDouble()};
        for (int step = 0; step < 3; ++step) {
            edit->setCurrentSection(QDateTimeEdit::DaySection);
            edit->stepBy(step == 1 ? -1 : 1);
            heard.push_back(field->valueInterface()->currentValue().toDouble());
            EXPECT_NE(heard[heard.size() - 1], heard[heard.size() - 2])
                << edit->accessibleName().toStdString() << ": step " << step << " to "
                << edit->date().toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(RelationshipTimelineTest, ADateTypedOverTheWholeFieldLandsWhole)
{
    // Ctrl+A, then a whole date typed as the field shows dates, then Return: every section
    // takes its digits, whichever comes first and wherever the field's date stood in the
    // conversation's span; a date typed before the span is taken as its first day.
    struct Case {
        const char* field;
        bool from;
        QLocale locale;
        bool beforeSpan;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The default locale comes back however the test ends.
    const auto restore = qScopeGuard([saved = QLocale()] { QLocale::setDefault(saved); });
    for (const Case& c : {Case{"From", true, us, false}, Case{"To", false, us, false},
                          Case{"From", true, QLocale(QLocale::German, QLocale::Germany), false},
                          Case{"To", false, us, true}}) {
        QLocale::setDefault(c.locale);
        ExactDatesPanel dates(*model, home.scheduler.currentDate(), [] {});
        dates.show();
        QDateEdit* edit = c.from ? dates.fromField() : dates.toField();
        const QDate before = edit->date();
        const QDate first = edit->minimumDate();
        // A day whose day and month both differ from the field's: inside the span, or in the
        // span's first year before its first day.
        QDate typed;
        for (QDate day = c.beforeSpan ? QDate(first.year(), 1, 1) : first;
             day <= (c.beforeSpan ? first.addDays(-1) : edit->maximumDate()) && !typed.isValid(); day = day.addDays(1))
            if (day.month() != before.month() && day.day() != before.day())
                typed = day;
        ASSERT_TRUE(typed.isValid()) << c.field << ": the generated conversation suits the case";
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        const QString text = edit->locale().toString(typed, edit->displayFormat());
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->date(), c.beforeSpan ? first : typed)
            << c.field << " in " << c.locale.name().toStdString() << ": typed " << text.toStdString() << " over "
            << before.toString().toStdString() << ", reads " << edit->text().toStdString();
        EXPECT_EQ(edit->minimumDate(), first) << "the field's own range again once the date is in";
    }
}

// Every element under `node`, depth first.
void collectElements(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& into)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i)) {
            into.push_back(child);
            collectElements(child, into);
        }
}

TEST_F(RelationshipTimelineTest, TheOpenExactDatesAreFoundInsideTheTimelineWithNamedFields)
{
    QAccessibleInterface* timeline = QAccessible::queryAccessibleInterface(panel.get());
    ASSERT_NE(timeline, nullptr);
    const int closedChildren = timeline->childCount();
    panel->setExpanded(true);
    button()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NE(panel->datesPanel(), nullptr);

    std::vector<QAccessibleInterface*> elements;
    collectElements(timeline, elements);
    const auto popover = std::find_if(elements.begin(), elements.end(), [&](QAccessibleInterface* element) {
        return element->object() == panel->datesPanel();
    });
    ASSERT_NE(popover, elements.end()) << "the open popover is looked for from the window down";
    EXPECT_EQ((*popover)->role(), QAccessible::Dialog);
    EXPECT_EQ((*popover)->text(QAccessible::Name), "Choose dates");
    ASSERT_NE((*popover)->parent(), nullptr);
    EXPECT_EQ((*popover)->parent()->object(), panel.get()) << "and leads back up to the timeline";
    EXPECT_EQ(timeline->child(timeline->indexOfChild(*popover)), *popover);

    std::vector<QAccessibleInterface*> inside;
    collectElements(*popover, inside);
    QStringList fields;
    for (QAccessibleInterface* element : inside) {
        if (element->state().focusable && !element->state().invisible) {
            EXPECT_FALSE(element->text(QAccessible::Name).isEmpty())
                << "a focusable " << element->object()->metaObject()->className() << " without a name";
        }
        if (element->role() == QAccessible::SpinBox)
            fields << element->text(QAccessible::Name);
    }
    EXPECT_EQ(fields, (QStringList{"From", "To"}));

    panel->setShowingDates(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timeline->childCount(), closedChildren) << "closed, it leaves the tree";
}

TEST_F(RelationshipTimelineTest, TrimToFitFadesInAndOutAlsoUnderReduceMotionAndThenLeavesTheRow)
{
    test::AnimationClock clock;
    Motion::setInstant(false);
    panel->setExpanded(true);
    clock.advance(2000);
    TimelineHeader* header = panel->header();
    const PlanTier plan = model->plan();
    struct Case {
        bool reduceMotion;
        int midway;  // milliseconds into the fade
    };
    for (const Case& c : {Case{false, 30}, Case{true, 100}}) {
        Motion::setReduceMotion(c.reduceMotion);
        model->setPlan(PlanTier{"Tiny", 50});
        ASSERT_TRUE(header->offersTrim());
        EXPECT_FALSE(header->trimButton()->isHidden()) << "in the row while it fades in";
        clock.advance(c.midway);
        EXPECT_GT(header->trimOpacity(), 0.0);
        EXPECT_LT(header->trimOpacity(), 1.0) << "reduce motion " << c.reduceMotion;
        clock.advance(2000);
        EXPECT_DOUBLE_EQ(header->trimOpacity(), 1.0);

        model->setPlan(plan);
        ASSERT_FALSE(header->offersTrim());
        clock.advance(c.midway);
        EXPECT_FALSE(header->trimButton()->isHidden()) << "in the row while it fades out";
        EXPECT_GT(header->trimOpacity(), 0.0) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(header->trimOpacity(), 1.0) << "reduce motion " << c.reduceMotion;
        clock.advance(2000);
        EXPECT_TRUE(header->trimButton()->isHidden()) << "faded out, it leaves the row";
    }
    Motion::setReduceMotion(false);

    // Offered and withdrawn again before the fade's first step (a render passing through): it
    // must not stay in the row unseen, still taking clicks and focus.
    model->setPlan(PlanTier{"Tiny", 50});
    model->setPlan(plan);
    clock.advance(2000);
    EXPECT_TRUE(header->trimButton()->isHidden());
}

TEST_F(RelationshipTimelineTest, ANewCountRollsTheReadoutAndIsAnnouncedOnce)
{
    test::AnimationClock clock;
    Motion::setInstant(false);
    panel->setExpanded(true);
    clock.advance(2000);
    const TimelineReadout* readout = panel->header()->readout();
    ASSERT_TRUE(model->stats());
    QSignalSpy announced(panel.get(), &RelationshipTimeline::summaryChanged);
    ConversationStats stats = *model->stats();
    stats.messages = 1234;
    model->setStats(stats);

    EXPECT_EQ(readout->text(), "1,234 messages");
    clock.advance(16);
    EXPECT_TRUE(readout->digits().rolling());
    clock.advance(2000);
    EXPECT_FALSE(readout->digits().rolling());
    ASSERT_EQ(announced.count(), 1) << "told once, not at every step of the roll";
    EXPECT_EQ(announced.at(0).at(0).toString(), panel->summary());
    EXPECT_TRUE(panel->summary().contains("1,234 messages")) << panel->summary().toStdString();
}

// The palette the application gives standard widgets in `scheme`: the window's paper, the
// panels' paper for fields and buttons, and the accent deepened for a chosen row.
QPalette applicationPalette(ColorScheme scheme)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Color::windowBackground().resolved(scheme));
    palette.setColor(QPalette::WindowText, Color::textPrimary().resolved(scheme));
    palette.setColor(QPalette::Base, Color::panelBackground().resolved(scheme));
    palette.setColor(QPalette::Text, Color::textPrimary().resolved(scheme));
    palette.setColor(QPalette::Button, Color::panelBackground().resolved(scheme));
    palette.setColor(QPalette::ButtonText, Color::textPrimary().resolved(scheme));
    palette.setColor(QPalette::Highlight, ControlColors::underWhiteLabel(Color::brandAccent().resolved(scheme)));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Gives the application `scheme` as it gives its windows one: the system's scheme and the
// palette of standard widgets.
void useScheme(ColorScheme scheme)
{
    setSystemColorScheme(scheme);
    QApplication::setPalette(applicationPalette(scheme));
}

// Puts the application's palette and the system's own scheme back when it goes.
auto schemeRestorer()
{
    return qScopeGuard([saved = QApplication::palette()] {
        QApplication::setPalette(saved);
        setSystemColorScheme(std::nullopt);
    });
}

// Opens the exact dates in light and then in dark, the application in that scheme, and hands
// them to `check` with the scheme's name.
template <typename Check>
void inEitherScheme(AppModel& model, Date now, Check check)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        useScheme(scheme);
        ExactDatesPanel dates(model, now, [] {});
        dates.show();
        dates.activateWindow();
        check(scheme == ColorScheme::dark ? "dark" : "light", dates);
    }
}

// Each date field's edge shows at 3:1 or more on the panel's paper, with the keyboard in the
// field or not, and its calendar arrow shows beside the date and opens the calendar, in
// either scheme.
TEST_F(RelationshipTimelineTest, TheDateFieldsEdgesAndArrowsShowInEitherScheme)
{
    const auto restore = schemeRestorer();
    inEitherScheme(*model, home.scheduler.currentDate(), [](const char* name, ExactDatesPanel& dates) {
        for (QDateEdit* edit : {dates.fromField(), dates.toField()}) {
            ASSERT_NE(edit, nullptr);
            for (const bool focused : {false, true}) {
                if (focused) {
                    edit->setFocus(Qt::TabFocusReason);
                    ASSERT_TRUE(processEventsUntil([edit] { return edit->hasFocus(); }));
                } else {
                    dates.setFocus();
                    ASSERT_TRUE(processEventsUntil([edit] { return !edit->hasFocus(); }));
                }
                QCoreApplication::processEvents();
                const QImage picture = dates.grab().toImage();
                const QRect area = edit->geometry();
                const int middle = area.center().y();
                const QColor paper = picture.pixelColor(area.left() - 3, middle);
                double left = 1;
                double right = 1;
                for (int x = 0; x < 3; ++x) {
                    left = std::max(left, contrastRatio(picture.pixelColor(area.left() + x, middle), paper));
                    right = std::max(right, contrastRatio(picture.pixelColor(area.right() - x, middle), paper));
                }
                const std::string what = std::string(name) + ", " + edit->accessibleName().toStdString() +
                                         (focused ? ", with the keyboard" : "");
                EXPECT_GE(left, 3.0) << what << ": the left edge shows at " << left << ":1";
                EXPECT_GE(right, 3.0) << what << ": the right edge shows at " << right << ":1";
                // The arrow that opens the calendar, clear of the edge.
                const QImage arrow = picture.copy(QRect(area.right() - 18, area.top() + 4, 14, area.height() - 8));
                EXPECT_GE(inkContrast(arrow), 3.0) << what << ": the calendar arrow shows at " << inkContrast(arrow) << ":1";
            }
        }
        // The arrow still opens the calendar.
        for (QDateEdit* edit : {dates.fromField(), dates.toField()}) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 8, edit->height() / 2));
            QWidget* calendar = edit->calendarWidget()->window();
            EXPECT_TRUE(processEventsUntil([calendar] { return calendar->isVisible(); }))
                << name << ", " << edit->accessibleName().toStdString() << ": the calendar opens";
            calendar->hide();
        }
    });
}

// The quick presets' capsules show their edges at 3:1 or more on the panel's paper, the
// current one and the one with the keyboard as well, in either scheme.
TEST_F(RelationshipTimelineTest, TheQuickPresetsShowTheirEdgesInEitherScheme)
{
    const auto restore = schemeRestorer();
    model->setPreset(DatePreset::ninetyDays);
    home.settle();
    inEitherScheme(*model, home.scheduler.currentDate(), [](const char* name, ExactDatesPanel& dates) {
        for (QWidget* focused : {static_cast<QWidget*>(dates.fromField()),
                                 static_cast<QWidget*>(dates.quickButton(DatePreset::sixMonths)),
                                 static_cast<QWidget*>(dates.quickButton(DatePreset::ninetyDays))}) {
            focused->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(processEventsUntil([focused] { return focused->hasFocus(); }));
            const QImage picture = dates.grab().toImage();
            for (const DatePreset preset : {DatePreset::sixMonths, DatePreset::ninetyDays}) {
                QuickPresetButton* button = dates.quickButton(preset);
                const QRect area = button->geometry();
                const int middle = area.center().y();
                const QColor paper = picture.pixelColor(area.left() - 3, middle);
                double edge = 1;
                for (int x = 0; x < 3; ++x)
                    edge = std::max(edge, contrastRatio(picture.pixelColor(area.left() + x, middle), paper));
                EXPECT_GE(edge, 3.0) << name << ", " << button->text().toStdString()
                                     << (button->isCurrent() ? ", the current one" : "")
                                     << (button->hasFocus() ? ", with the keyboard" : "") << ": the edge shows at "
                                     << edge << ":1";
            }
        }
    });
}

// The word between the two date fields reads at 4.5:1 on the panel's paper in the scheme the
// panel is drawn in, also when the scheme changes while the panel is open.
TEST_F(RelationshipTimelineTest, TheWordBetweenTheDatesFollowsASchemeChange)
{
    const auto restore = schemeRestorer();
    for (const ColorScheme first : {ColorScheme::light, ColorScheme::dark}) {
        const ColorScheme then = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        useScheme(first);
        ExactDatesPanel dates(*model, home.scheduler.currentDate(), [] {});
        dates.show();
        QCoreApplication::processEvents();
        const QLabel* word = nullptr;
        for (const QLabel* label : dates.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("to"))
                word = label;
        ASSERT_NE(word, nullptr);
        useScheme(then);
        QCoreApplication::processEvents();
        const QImage picture = dates.grab().toImage();
        const QRect area(word->mapTo(&dates, QPoint(0, 0)), word->size());
        const double contrast = inkContrast(picture.copy(area));
        EXPECT_GE(contrast, 4.5) << (then == ColorScheme::dark ? "dark" : "light") << " after "
                                 << (first == ColorScheme::dark ? "dark" : "light") << ": \"to\" reads at "
                                 << contrast << ":1";
    }
}

TEST_F(RelationshipTimelineTest, EscapeInTheExactDatesClosesThem)
{
    panel->setShowingDates(true);
    ExactDatesPanel* dates = panel->datesPanel();
    ASSERT_NE(dates, nullptr);
    ASSERT_NE(dates->fromField(), nullptr);
    dates->activateWindow();
    dates->fromField()->setFocus();
    QTest::keyClick(dates->fromField(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([this] { return panel->datesPanel() == nullptr; }));
    EXPECT_FALSE(panel->state().showingDates);
}

TEST_F(RelationshipTimelineTest, AScreenReaderCanGiveTheTimelineTheKeyboard)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    panel->setParent(&window);
    layout->addWidget(panel.get());
    const auto unparent = qScopeGuard([this] { panel->setParent(nullptr); });
    auto* other = new QWidget;
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    other->setFocus();
    ASSERT_TRUE(processEventsUntil([other] { return other->hasFocus(); }));
    button()->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(processEventsUntil([this] { return layer()->hasFocus(); }));
}

// The timeline in a window that has a place to speak from, as the main window has; the panel
// leaves the window again with it.
class SpeakingWindow {
public:
    explicit SpeakingWindow(RelationshipTimeline& panel) : panel_(panel)
    {
        auto* layout = new QVBoxLayout(&window_);
        panel.setParent(&window_);
        layout->addWidget(&panel);
        layout->addWidget(announcement_);
        window_.show();
    }
    ~SpeakingWindow() { panel_.setParent(nullptr); }
    SpeakingWindow(const SpeakingWindow&) = delete;
    SpeakingWindow& operator=(const SpeakingWindow&) = delete;

    // Gives the window, and in it `focused`, the keyboard.
    void focus(QWidget* focused)
    {
        window_.activateWindow();
        focused->setFocus();
        ASSERT_TRUE(processEventsUntil([focused] { return focused->hasFocus(); }));
    }
    // What the window said, once it has said it.
    QString spoken() const
    {
        EXPECT_TRUE(processEventsUntil([this] { return announcement_->isVisible() && !announcement_->isWaiting(); }));
        return announcement_->text();
    }

private:
    RelationshipTimeline& panel_;
    QWidget window_;
    AnnouncementLabel* announcement_ = new AnnouncementLabel;
};

TEST_F(RelationshipTimelineTest, AKeyAdjustmentOnTheFocusedTimelineIsAnnouncedWithTheNewSummary)
{
    SpeakingWindow window(*panel);
    const auto& bins = timeline().bins;
    model->setCustomRange(bins.front().start, Date{bins.back().end.unixSeconds - 1});
    home.settle();
    const QString before = panel->summary();

    // Right moves the start later, a bin at a time, until the summary tells of it.
    ASSERT_NO_FATAL_FAILURE(window.focus(layer()));
    for (size_t step = 0; step + 1 < bins.size() && panel->summary() == before; ++step) {
        QTest::keyClick(layer(), Qt::Key_Right);
        home.settle();
    }
    ASSERT_NE(panel->summary(), before);
    EXPECT_EQ(window.spoken(), panel->summary());
}

// Left on a range that already starts at the first message moves nothing: it says so, once the
// model's figures are back, rather than the summary it had before as if the key had done nothing.
TEST_F(RelationshipTimelineTest, AKeyThatCanMoveNoFurtherSaysSo)
{
    SpeakingWindow window(*panel);
    ASSERT_EQ(model->preset(), DatePreset::all);
    ASSERT_NO_FATAL_FAILURE(window.focus(layer()));
    const QString before = panel->summary();
    QTest::keyClick(layer(), Qt::Key_Left);
    home.settle();
    EXPECT_EQ(window.spoken(), "The start can move no further. " + before);
    EXPECT_EQ(panel->summary(), before);
}
}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// The range handles stand whole at the chart's two ends, drawn as wide as a handle inside the
// chart (border, paper and shadow), never cut in half by the chart's edge.
TEST_F(RelationshipTimelineTest, TheHandlesAreDrawnWholeAtTheChartsEnds)
{
    panel->setExpanded(true);
    QCoreApplication::processEvents();
    TimelineChart* chart = panel->chart();
    // No bars: the handles alone stand out from the chart's ground.
    const ConversationTimeline empty = timelineOf({0, 0, 0, 0, 0, 0});
    chart->setTimeline(empty);
    const QRectF area = chart->area();
    const double width = area.width();
    ASSERT_GT(width, 200);
    const auto picture = [&](double lo, double hi, double openness) {
        TimelineChart::Picture shown = chart->picture();
        shown.openness = openness;
        shown.band = {lo, hi};
        shown.fitX.reset();
        shown.showsLimit = false;
        shown.caption.clear();
        shown.hoverX.reset();
        chart->setPicture(shown);
        QCoreApplication::processEvents();
        return chart->grab().toImage();
    };
    // The columns the two handles of a range take: where the expanded chart differs, in the
    // handles' rows (clear of the chart's rounded corners), from the same chart without them.
    const auto handleColumns = [&](double lo, double hi) {
        const QImage with = picture(lo, hi, 1);
        const QImage without = picture(lo, hi, 0);
        const int top = static_cast<int>(area.center().y() - TimelineGeometry::handleHeight / 2) - 2;
        const int bottom = static_cast<int>(area.center().y() + TimelineGeometry::handleHeight / 2) + 3;
        int columns = 0;
        for (int x = 0; x < with.width(); ++x) {
            bool differs = false;
            for (int y = top; y <= bottom && !differs; ++y)
                differs = with.pixelColor(x, y) != without.pixelColor(x, y);
            columns += differs ? 1 : 0;
        }
        return columns;
    };
    const double middle = width / 2;
    const int inside = handleColumns(middle - 60, middle + 60);
    ASSERT_GE(inside, 2 * static_cast<int>(TimelineGeometry::handleWidth)) << "two handles inside the chart show";
    EXPECT_EQ(handleColumns(0, width), inside) << "the handles at the chart's two ends";
}

}  // namespace
}  // namespace ostrel::test
