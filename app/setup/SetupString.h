#pragma once

// A setup text as the widgets show it: through the platform's rewordings, as a QString.

#include "app/setup/SetupTexts.h"

#include <QString>

#include <string_view>

namespace ostrel {

inline QString setupString(std::string_view original) { return QString::fromStdString(setupText(original)); }

}  // namespace ostrel
