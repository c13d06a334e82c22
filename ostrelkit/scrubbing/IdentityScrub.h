#pragma once

// The labels of a transcript that are not message bodies, scrubbed for one render: every
// label that identifies someone (a phone number, an e-mail address, a label holding a
// flagged item) becomes "Member " and a number wherever it is used (speakers, reaction
// authors, group members, known-name keys), and the free texts (the group name, the header
// identifier, the event lines) also lose every removal and flagged item to "[redacted]".
// Bodies are never touched here: their removals travel as redactions. A fixed value.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class IdentityScrub {
public:
    // Labels are keyed by their NFC form, so canonically equal labels are one.
    using LabelMap = std::map<std::string, std::string>;

    // Numbers handed out in the order identifying labels first occur among `labels`.
    IdentityScrub(ScrubberCategorySet categories, SecretCategorySet detectors, const std::vector<std::string>& labels);
    // The labels of the records (each speaker, then its reaction authors), then the group's
    // current and former members.
    IdentityScrub(ScrubberCategorySet categories, SecretCategorySet detectors, std::span<const MessageRecord> records,
                  const std::optional<Transcript::GroupRenderInfo>& group);

    ScrubberCategorySet categories() const { return categories_; }
    SecretCategorySet detectors() const { return detectors_; }
    const LabelMap& labelMap() const { return labelMap_; }
    // Nothing to scrub at all: no removal and no flag category.
    bool isInactive() const { return categories_.isEmpty() && detectors_.isEmpty(); }

    // The replacement of a label, when it has one.
    const std::string* replacement(std::string_view label) const;

    // The records with speakers and reaction authors replaced; bodies and order unchanged.
    std::vector<MessageRecord> records(std::vector<MessageRecord> records) const;
    std::optional<Transcript::GroupRenderInfo> group(const std::optional<Transcript::GroupRenderInfo>& group) const;
    std::vector<Transcript::SystemEvent> events(std::span<const Transcript::SystemEvent> events) const;
    std::string text(std::string_view text) const;
    Transcript::KnownNames knownNames(const Transcript::KnownNames& knownNames) const;

    // Whether a label is an identifier for those removal categories: for phones, digits
    // (three or more) without a letter; for e-mail, an at sign; else anything a removal
    // finds in it.
    static bool isIdentifier(std::string_view label, ScrubberCategorySet categories);

private:
    ScrubberCategorySet categories_;
    SecretCategorySet detectors_;
    LabelMap labelMap_;
};

}  // namespace ostrel
