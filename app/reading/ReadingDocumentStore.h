#pragma once

// The reading page of one transcript page, rebuilt in the background whenever its inputs
// change and published only while it is the newest request.

#include "app/readingcore/ReadingDocument.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class Pools;

// What the reading page is built from; equal when the coloured transcript is the same
// object and the texts are equal.
struct ReadingInputs {
    std::shared_ptr<const ColoredTranscript> colored;
    U16String title;
    U16String subtitle;
    std::optional<U16String> themName;

    bool operator==(const ReadingInputs& other) const
    {
        return colored.get() == other.colored.get() && title == other.title && subtitle == other.subtitle &&
               themName == other.themName;
    }
};

class ReadingDocumentStore : public QObject {
    Q_OBJECT

public:
    // Where builds run and how their results come back to the main thread.
    struct Runner {
        std::function<void(std::function<void()> job)> background;
        std::function<void(std::function<void()> apply)> toMain;
    };
    static Runner pooled(Pools& pools);
    // Qt's global thread pool, for a page made where the application's pools are not at hand.
    static Runner globalPool();

    explicit ReadingDocumentStore(Runner runner, QObject* parent = nullptr);
    ~ReadingDocumentStore() override;

    // Main thread only. `transcriptLength` is the UTF-16 length of the transcript part of
    // the payload; the rest is the prompt.
    void update(std::shared_ptr<const ColoredTranscript> colored, int64_t transcriptLength, const U16String& title,
                const U16String& subtitle, const std::optional<U16String>& themName);

    const std::shared_ptr<const ReadingDocument>& document() const { return document_; }
    int generation() const { return generation_; }
    // Whether a document is being built for the latest update.
    bool building() const { return static_cast<bool>(build_); }

signals:
    void documentChanged();

private:
    struct Inputs {
        int64_t transcriptLength = 0;
        U16String title;
        U16String subtitle;
        std::optional<U16String> themName;
        bool operator==(const Inputs&) const = default;
    };
    struct Built {
        std::shared_ptr<const ColoredTranscript> colored;
        Inputs inputs;
    };

    void cancelBuild();
    void publish(int generation, std::shared_ptr<const ReadingDocument> document);

    Runner runner_;
    std::shared_ptr<const ReadingDocument> document_;
    int generation_ = 0;
    std::optional<Built> built_;
    std::shared_ptr<std::atomic<bool>> build_;  // the cancellation flag of the build in flight
};

}  // namespace ostrel
