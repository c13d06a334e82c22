// The tour tests' stand-in for the menus: Mac key marks read as the desktop's modifiers,
// installed before any test runs, so texts built on first use read as they would here.

#include "app/tour/HelpKeys.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

std::optional<QKeySequence> markedKeys(const QString& mac)
{
    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i + 1 < mac.size(); ++i) {
        switch (mac[i].unicode()) {
        case 0x2318: modifiers |= Qt::ControlModifier; break;
        case 0x2325: modifiers |= Qt::AltModifier; break;
        case 0x2303: modifiers |= Qt::MetaModifier; break;
        case 0x21E7: modifiers |= Qt::ShiftModifier; break;
        default: return std::nullopt;
        }
    }
    const QChar key = mac.back();
    Qt::Key code = key == QChar(0x232B) ? Qt::Key_Backspace : static_cast<Qt::Key>(key.toUpper().unicode());
    // Ctrl+Alt+T is the desktops' terminal key.
    if (modifiers == (Qt::ControlModifier | Qt::AltModifier) && code == Qt::Key_T)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, code));
}

class MarkedKeys : public ::testing::Environment {
public:
    void SetUp() override { HelpKeys::install(markedKeys); }
};

const auto* const installed = ::testing::AddGlobalTestEnvironment(new MarkedKeys);

}  // namespace
}  // namespace ostrel
