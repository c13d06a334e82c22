// Widget test programs need one QApplication for the whole program, made before any test
// asks for a GUI application, on the offscreen platform whatever the run's environment
// says (no display is needed). Counts and dates are written as in US English.

#include <QApplication>

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en", "US"), status);
        if (QCoreApplication::instance() == nullptr)
            application_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete application_;
        application_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[20] = "ostrel_widget_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication* application_ = nullptr;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
