#pragma once

// What kept the GUI thread busy between two beats of a probe's heartbeat: the outermost
// event deliveries since the last beat, so that a late beat can be put down to the
// receivers that held it up. Fed by the application's notify(); used only by the
// benchmark probes.

#include <QEvent>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace ostrel {

// What a delivery's log entry may say besides its time (see DeliveryLog::record).
struct DeliveryExtra {
    QSize area;
    std::int64_t cpuNanoseconds = -1;
};

class DeliveryLog {
public:
    // Who received a delivery, taken before it (the receiver may be gone after): its
    // class, and its owner's class when it is a timer or a bare object, which say little
    // on their own.
    struct Receiver {
        const char* className = nullptr;
        const char* ownerClassName = nullptr;
    };
    static Receiver receiverOf(const QObject* receiver);

    // Deliveries shorter than this are only summed.
    static constexpr std::int64_t keptNanoseconds = 2'000'000;

    // An outermost delivery; or, `inner`, one made inside another (a widget's paint inside
    // its window's update), named but not summed again. `area`: the size of the rectangle
    // a paint covered, which tells a widget painted whole from one that painted a corner.
    // `cpuNanoseconds`, when known: the thread's processor time in it, so that a delivery
    // that waited (for a processor, or for helper threads) shows apart from one that worked.
    using Extra = DeliveryExtra;
    void record(Receiver receiver, QEvent::Type type, std::int64_t nanoseconds, bool inner = false, Extra extra = {});
    // The sum and number of every outermost delivery since the last beat and the longest
    // kept ones, longest first, at most `count`: "busy:MS/N,Receiver/Type:MS,…" (an inner
    // one as "in:Receiver/Type:MS", a paint's area as ":MS@WxH", the processor time as
    // ":MS(cpuMS)"), one field without spaces.
    QString describe(std::size_t count) const;
    // The most processor time an outermost delivery kept since the last beat took; 0 when
    // none said.
    std::int64_t heaviestCpuNanoseconds() const;
    // A new beat: forgets what came before.
    void beat();

private:
    struct Delivery {
        Receiver receiver;
        QEvent::Type type = QEvent::None;
        std::int64_t nanoseconds = 0;
        bool inner = false;
        Extra extra;
    };

    std::vector<Delivery> kept_;
    std::int64_t totalNanoseconds_ = 0;
    int deliveries_ = 0;
};

}  // namespace ostrel
