#pragma once

// An environment variable set for as long as the object lives, then put back as it was.

#include <cstdlib>
#include <optional>
#include <string>

namespace ostrel::test {

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* kept = std::getenv(name))
            kept_ = kept;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (kept_)
            ::setenv(name_.c_str(), kept_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> kept_;
};

}  // namespace ostrel::test
