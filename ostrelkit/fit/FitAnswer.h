#pragma once

// The state that the fit sentence reports.

#include <string_view>

namespace ostrel {

// The state of the fit sentence.
enum class FitAnswer {
    reading,         // no measurement yet and the page is not empty
    noMessages,      // the range holds no messages
    needsTopic,      // the chosen prompt still needs its topic
    fits,            // the payload fits one pasted message
    tooLongToPaste,  // too long to paste, but within the target's file limit
    overCapacity,    // too long even as a file
};

std::string_view rawValue(FitAnswer answer);  // the case's name, "tooLongToPaste"

}  // namespace ostrel
