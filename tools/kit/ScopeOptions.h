#pragma once

// The scope options that the commands rendering one conversation share: the dates, what
// is trimmed, anonymization, events, automatic removals, flag categories and manual
// redactions, read from the command line as `transcript` reads them.

#include "ostrelkit/documents/ExportSettings.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Command.h"

#include <optional>

namespace ostrel::kit {

struct ScopeOptions {
    ExportSettings settings;
    std::optional<Export::DateRange> dateRange;  // none: the whole history
    RedactionSet redactions;
};

// Reads "--from", "--to", "--redact", "--flags" and "--remove" and the switches
// "--anonymize", "--drop-attachments", "--drop-reactions" and "--no-events". A day is
// local to the default zone: --from starts at its midnight, --to ends at its last second;
// an open side reaches as far as any record. Malformed values are usage errors.
ScopeOptions scopeOptions(const Arguments& arguments);

}  // namespace ostrel::kit
