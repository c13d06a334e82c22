#pragma once

// The error for a prompts file that could not be saved or set aside.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ostrel {

// The prompts file could not be saved or set aside; `what()` names the file and why.
class PromptStoreError : public std::runtime_error {
public:
    enum class Operation { save, setAside };

    PromptStoreError(Operation operation, const std::filesystem::path& path, const std::string& reason);

    Operation operation() const noexcept { return operation_; }

private:
    Operation operation_;
};

}  // namespace ostrel
