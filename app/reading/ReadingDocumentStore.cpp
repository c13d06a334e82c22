/*
 * Keeps one reading document for the newest inputs, built through the runner's background function
 * and published through its main-thread one. Each update that needs a build raises the generation
 * and cancels the build before it: the flag ends work early, and the generation turns away a
 * result already on its way. The last document stays until the next is published or an update
 * without a transcript clears it. generation_ and build_ have no lock, so update() and publish()
 * belong on the main thread.
 */
#include "app/reading/ReadingDocumentStore.h"

#include "app/platform/Pools.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace ostrel {

ReadingDocumentStore::Runner ReadingDocumentStore::pooled(Pools& pools)
{
    return {
        [&pools](std::function<void()> job) { pools.run(Pools::Priority::userInitiated, std::move(job)); },
        [&pools](std::function<void()> apply) { pools.post(nullptr, std::move(apply)); },
    };
}

ReadingDocumentStore::Runner ReadingDocumentStore::globalPool()
{
    return {
        [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); },
        [](std::function<void()> apply) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(apply), Qt::QueuedConnection);
        },
    };
}

ReadingDocumentStore::ReadingDocumentStore(Runner runner, QObject* parent) : QObject(parent), runner_(std::move(runner))
{
}

// Only raises the flag and does not wait; a job still running holds its own inputs and finds the
// guard empty afterwards.
ReadingDocumentStore::~ReadingDocumentStore()
{
    cancelBuild();
}

void ReadingDocumentStore::cancelBuild()
{
    if (build_)
        build_->store(true);
    build_.reset();
}

void ReadingDocumentStore::update(std::shared_ptr<const ColoredTranscript> colored, int64_t transcriptLength,
                                  const U16String& title, const U16String& subtitle,
                                  const std::optional<U16String>& themName)
{
    if (!colored) {
        cancelBuild();
        ++generation_;
        built_.reset();
        if (document_) {
            document_.reset();
            emit documentChanged();
        }
        return;
    }
    Inputs inputs{transcriptLength, title, subtitle, themName};
    // The transcript is compared by pointer, not by content. A match also covers a build still
    // running, which is left to finish.
    if (built_ && built_->colored == colored && built_->inputs == inputs)
        return;
    built_ = Built{colored, inputs};
    const int generation = ++generation_;
    // The old flag must be raised before build_ takes the new one, or the new build would be
    // cancelled instead.
    cancelBuild();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    build_ = cancelled;
    // The guard is made here and read only on the main thread.
    runner_.background([guard = QPointer<ReadingDocumentStore>(this), generation, cancelled,
                        colored = std::move(colored), inputs = std::move(inputs), toMain = runner_.toMain] {
        const std::function<bool()> stop = [cancelled] { return cancelled->load(); };
        std::shared_ptr<const ReadingDocument> document = ReadingBuilder::build(
            colored, inputs.transcriptLength, inputs.title, inputs.subtitle, inputs.themName, stop);
        if (cancelled->load())
            return;
        toMain([guard, generation, document = std::move(document)]() mutable {
            if (guard)
                guard->publish(generation, std::move(document));
        });
    });
}

void ReadingDocumentStore::publish(int generation, std::shared_ptr<const ReadingDocument> document)
{
    // A result queued before a later update() passed its flag check in time, but carries an older
    // number: 4 arriving when generation_ is 5 is dropped.
    if (generation != generation_)
        return;
    build_.reset();
    document_ = std::move(document);
    emit documentChanged();
}

}  // namespace ostrel
