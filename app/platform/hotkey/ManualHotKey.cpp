/*
 * Runs the action or the change callback directly inside the caller's `press` or `answer`, with no
 * event loop between; a repeated answer reports nothing.
 */
#include "app/platform/hotkey/ManualHotKey.h"

namespace ostrel {

void ManualHotKey::press(Press press)
{
    if (registered_ && action_)
        action_(press);
}

void ManualHotKey::answer(bool registered)
{
    if (registered_ == registered)
        return;
    registered_ = registered;
    if (changed_)
        changed_();
}

GlobalHotKey::Maker ManualHotKey::maker(ManualHotKey** made, bool registered)
{
    return [made, registered](Action action) -> std::unique_ptr<GlobalHotKey> {
        auto key = std::make_unique<ManualHotKey>(std::move(action), registered);
        // `made` must outlive the maker; `*made` is valid only while the returned key lives.
        if (made != nullptr)
            *made = key.get();
        return key;
    };
}

}  // namespace ostrel
