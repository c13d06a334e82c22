#include "app/style/KeyNames.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The Meta modifier reads as the desktops name it; every other key as Qt writes it.
TEST(KeyNames, MetaReadsAsSuperAndNothingElseChanges)
{
    const struct {
        QKeySequence keys;
        const char* shown;
    } cases[] = {
        {QKeySequence(Qt::META | Qt::ALT | Qt::Key_L), "Super+Alt+L"},
        {QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S), "Super+Ctrl+S"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T), "Ctrl+Alt+Shift+T"},
        {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::META | Qt::Key_M), "Ctrl+K, Super+M"},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl++"},
        {QKeySequence(), ""},
    };
    for (const auto& each : cases)
        EXPECT_EQ(keyNames(each.keys).toStdString(), each.shown);
}

}  // namespace
}  // namespace ostrel
