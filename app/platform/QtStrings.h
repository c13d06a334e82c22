#pragma once

// The kit's UTF-8 texts as Qt strings, without a detour through a temporary std::string.

#include <QString>

#include <string_view>

namespace ostrel {

inline QString qtString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace ostrel
