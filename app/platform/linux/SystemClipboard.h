#pragma once

// The desktop clipboard through QClipboard.

#include "app/platform/Clipboard.h"

namespace ostrel {

class SystemClipboard final : public Clipboard {
public:
    void writeText(const std::string& text) override;
    std::optional<std::string> readText() const override;
};

}  // namespace ostrel
