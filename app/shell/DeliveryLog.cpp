/*
 * Adds up event delivery times between two beats and reports them as one line of text.
 * receiverOf() captures names before a delivery, record() takes the timing afterwards, and the two
 * reading methods work on what has gathered since beat() last cleared it, so they must run before
 * the next beat().
 */
#include "app/shell/DeliveryLog.h"

#include <QMetaEnum>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace ostrel {

DeliveryLog::Receiver DeliveryLog::receiverOf(const QObject* receiver)
{
    if (receiver == nullptr)
        return {};
    // The name belongs to the meta-object, not the instance, so it can still be read once the
    // receiver is deleted.
    Receiver named{receiver->metaObject()->className(), nullptr};
    const bool anonymous = qobject_cast<const QTimer*>(receiver) != nullptr ||
                           receiver->metaObject() == &QObject::staticMetaObject;
    if (anonymous && receiver->parent() != nullptr)
        named.ownerClassName = receiver->parent()->metaObject()->className();
    return named;
}

void DeliveryLog::record(Receiver receiver, QEvent::Type type, std::int64_t nanoseconds, bool inner, Extra extra)
{
    // An inner delivery's time is already within its outer one: 10 ms containing 4 ms adds 10, not
    // 14.
    if (!inner) {
        totalNanoseconds_ += nanoseconds;
        ++deliveries_;
    }
    if (nanoseconds >= keptNanoseconds)
        kept_.push_back({receiver, type, nanoseconds, inner, extra});
}

QString DeliveryLog::describe(std::size_t count) const
{
    // Sorting a copy leaves the kept entries in arrival order, and the stable sort keeps that
    // order among equal times.
    std::vector<Delivery> longest = kept_;
    std::stable_sort(longest.begin(), longest.end(),
                     [](const Delivery& a, const Delivery& b) { return a.nanoseconds > b.nanoseconds; });
    if (longest.size() > count)
        longest.resize(count);
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    // Whole milliseconds, rounded down: 2'900'000 ns prints as 2.
    QString text = QStringLiteral("busy:%1/%2").arg(totalNanoseconds_ / 1'000'000).arg(deliveries_);
    for (const Delivery& delivery : longest) {
        QString receiver = QString::fromLatin1(delivery.receiver.className != nullptr ? delivery.receiver.className : "?");
        if (delivery.receiver.ownerClassName != nullptr)
            receiver += QLatin1Char('<') + QString::fromLatin1(delivery.receiver.ownerClassName);
        // The key is null for a type the enum doesn't name, such as a custom event, and the number
        // is printed instead.
        const char* type = types.valueToKey(delivery.type);
        text += QStringLiteral(",%1%2/%3:%4")
                    .arg(delivery.inner ? QStringLiteral("in:") : QString(), receiver, type != nullptr ? QString::fromLatin1(type) : QString::number(int(delivery.type)))
                    .arg(delivery.nanoseconds / 1'000'000);
        // Zero is a real measurement and is printed; only the default of -1 is left out.
        if (delivery.extra.cpuNanoseconds >= 0)
            text += QStringLiteral("(cpu%1)").arg(delivery.extra.cpuNanoseconds / 1'000'000);
        if (delivery.extra.area.isValid())
            text += QStringLiteral("@%1x%2").arg(delivery.extra.area.width()).arg(delivery.extra.area.height());
    }
    return text;
}

std::int64_t DeliveryLog::heaviestCpuNanoseconds() const
{
    // Starting from 0 lets an unknown time of -1 never win.
    std::int64_t heaviest = 0;
    for (const Delivery& delivery : kept_)
        if (!delivery.inner)
            heaviest = std::max(heaviest, delivery.extra.cpuNanoseconds);
    return heaviest;
}

void DeliveryLog::beat()
{
    kept_.clear();
    totalNanoseconds_ = 0;
    deliveries_ = 0;
}

}  // namespace ostrel
