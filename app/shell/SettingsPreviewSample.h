#pragma once

// The two made-up conversations the Settings previews run through the transcript engine:
// a group chat for the Transcript tab and a one-to-one chat with sensitive items for the
// Sensitive Data tab. Built once, on first use.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <string>
#include <vector>

namespace ostrel {

struct PreviewSample {
    // 14 March 2026, 18:02 local time (now, when the calendar cannot form it).
    static Date base();
    static const Transcript::GroupRenderInfo& group();
    static const Transcript::KnownNames& groupNames();
    static const Transcript::KnownNames& sensitiveNames();
    static const std::vector<MessageRecord>& groupRecords();
    static const std::vector<Transcript::SystemEvent>& events();
    static const std::vector<MessageRecord>& sensitiveRecords();
    // The sensitive sample's correspondent, in international form.
    static const std::string& sensitiveNumber();
};

}  // namespace ostrel
