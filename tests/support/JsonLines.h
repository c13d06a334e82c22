#pragma once

// Reads output written as JSON Lines: one JSON value a line, in order.

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace ostrel::test {

template <class Json = nlohmann::json>
std::vector<Json> jsonLines(const std::string& text)
{
    std::vector<Json> parsed;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        parsed.push_back(Json::parse(line));
    return parsed;
}

}  // namespace ostrel::test
