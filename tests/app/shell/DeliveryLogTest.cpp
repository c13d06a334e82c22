/*
 * Checks the log of event deliveries, first by feeding it made-up durations and reading back its
 * text, then by attaching it to the running application. The second test needs the test program's
 * application to be a ShellApplication, and it must detach its local log before that goes out of
 * scope.
 */
#include "app/shell/DeliveryLog.h"
#include "app/shell/ShellApplication.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(DeliveryLogTest, NamesTheLongestDeliveriesSinceTheLastBeat)
{
    QWidget page;
    // Declared after its parent, so it is destroyed first and the page does not try to delete an
    // object on the stack.
    QTimer timer(&page);
    QObject helper(&page);
    QObject orphan;
    DeliveryLog log;
    log.record(DeliveryLog::receiverOf(&page), QEvent::Paint, 30 * ms);
    log.record(DeliveryLog::receiverOf(&timer), QEvent::Timer, 45 * ms, false, {{}, 12 * ms});
    log.record(DeliveryLog::receiverOf(&helper), QEvent::MetaCall, 5 * ms);
    log.record(DeliveryLog::receiverOf(&orphan), QEvent::MetaCall, 1 * ms);
    log.record(DeliveryLog::receiverOf(&page), QEvent::Paint, 20 * ms, true, {QSize(900, 64), 15 * ms});
    // The sum is 30 + 45 + 5 + 1 = 81 ms over four deliveries; the inner 20 ms paint adds to
    // neither number. A receiver that is no widget is named with its parent's class.
    EXPECT_EQ(log.describe(2), QStringLiteral("busy:81/4,QTimer<QWidget/Timer:45(cpu12),QWidget/Paint:30"));
    EXPECT_EQ(log.describe(9), QStringLiteral("busy:81/4,QTimer<QWidget/Timer:45(cpu12),QWidget/Paint:30,"
                                              "in:QWidget/Paint:20(cpu15)@900x64,QObject<QWidget/MetaCall:5"))
        << "a delivery under 2 ms is only summed, an inner one is named and not summed again, a paint with its "
           "area, a delivery with its processor time";
    EXPECT_EQ(log.heaviestCpuNanoseconds(), 12 * ms) << "an inner paint's time is its window update's already";
    log.beat();
    EXPECT_EQ(log.describe(9), QStringLiteral("busy:0/0"));
    EXPECT_EQ(log.heaviestCpuNanoseconds(), 0);
}

// Deletes itself while its event is delivered, after sending one to another object.
class Passing : public QObject {
public:
    explicit Passing(QObject* next) : next_(next) {}
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        QEvent inner(QEvent::User);
        QCoreApplication::sendEvent(next_, &inner);
        // From here on no member may be touched, and the application gets control back with the
        // receiver gone.
        delete this;
        return true;
    }

private:
    QObject* next_;
};

TEST(DeliveryLogTest, TheApplicationLogsOnlyTheOutermostDeliveryEvenOfAReceiverThatGoes)
{
    auto* application = qobject_cast<ShellApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QObject next;
    DeliveryLog log;
    // Delivers what earlier code left in the queue, so that it is not counted in the log.
    QCoreApplication::sendPostedEvents();
    application->setDeliveryLog(&log);
    QCoreApplication::postEvent(new Passing(&next), new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
    application->setDeliveryLog(nullptr);
    EXPECT_TRUE(log.describe(0).endsWith(QStringLiteral("/1"))) << log.describe(0).toStdString();
}

}  // namespace
