// The shell's tests run inside the application's own QApplication subclass, which records
// the event in dispatch, on the offscreen platform.

#include "app/shell/ShellApplication.h"

#include <gtest/gtest.h>

namespace {

class ShellApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance() == nullptr)
            application_ = new ostrel::ShellApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete application_;
        application_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[16] = "app_shell_tests";
    char* argv_[2] = {name_, nullptr};
    ostrel::ShellApplication* application_ = nullptr;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellApplicationEnvironment);

}  // namespace
