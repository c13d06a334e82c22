// The page's widget tests need one QApplication for the whole program, made before any
// test asks for a plain GUI application, on the offscreen platform.

#include <QApplication>

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Counts and dates are written as in US English, whatever the machine's locale.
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
    char name_[16] = "app_page_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication* application_ = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
