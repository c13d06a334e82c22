/*
 * Gives each Settings tab a fixed text name, with "general" for a value outside the enumeration.
 */
#include "app/model/ModelValues.h"

namespace ostrel {

std::string_view rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return "general";
    case SettingsTab::transcript: return "transcript";
    case SettingsTab::sensitiveData: return "sensitiveData";
    case SettingsTab::prompts: return "prompts";
    }
    return "general";
}

}  // namespace ostrel
