#pragma once

// The clipboard as the model writes it: transcript text, marked transient and secret so
// that clipboard managers and synchronisation leave it alone.

#include <optional>
#include <string>

namespace ostrel {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard with `text` (UTF-8), beside an empty
    // "org.nspasteboard.TransientType" entry and "x-kde-passwordManagerHint: secret".
    virtual void writeText(const std::string& text) = 0;
    // The plain text the clipboard holds now, nothing when it holds none. A compositor may
    // refuse a write silently (Wayland, without keyboard focus), so a write is only known
    // to have happened once it reads back.
    virtual std::optional<std::string> readText() const = 0;
};

}  // namespace ostrel
