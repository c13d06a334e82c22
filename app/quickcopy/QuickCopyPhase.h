#pragma once

// Where a copy from the Quick Copy panel stands.

namespace ostrel {

enum class QuickCopyPhase {
    idle,      // nothing under way
    working,   // a copy, or a redaction of everything flagged and a copy, runs
    flagged,   // flagged items must be decided on first
    copied,    // the payload is on the clipboard
    notReady,  // the payload was still being prepared
};

}  // namespace ostrel
