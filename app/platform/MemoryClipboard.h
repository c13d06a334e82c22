#pragma once

// A clipboard kept in memory, for the command-line tool and the tests: what was written
// last with its markers, and a switch that makes it refuse writes the way a compositor
// without keyboard focus does.

#include "app/platform/Clipboard.h"

#include <map>
#include <string>

namespace ostrel {

class MemoryClipboard final : public Clipboard {
public:
    void writeText(const std::string& text) override
    {
        ++writes;
        if (!takesWrites)
            return;
        text_ = text;
        // The same entries the desktop clipboard carries beside the text.
        markers = {{"org.nspasteboard.TransientType", ""}, {"x-kde-passwordManagerHint", "secret"}};
    }
    std::optional<std::string> readText() const override { return text_; }

    bool takesWrites = true;
    int writes = 0;
    std::map<std::string, std::string> markers;  // MIME type → data, beside the text

private:
    std::optional<std::string> text_;
};

}  // namespace ostrel
