/*
 * Takes a mark of the file at PATH and prints its device, inode and two verdicts on one line. The
 * exit code is 0 for an unreadable or broken file too, so a caller has to read the words.
 */
#include "ostrelkit/messagesdb/ChatDBFileMark.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runFileMark(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    const ChatDBFileMark mark = ChatDBFileMark::readAt(arguments.positional(0, "PATH"));
    std::cout << (mark.readable ? "readable" : "unreadable") << ' ' << mark.device << ':' << mark.inode << ' '
              << (mark.whole ? "whole" : "broken") << '\n';
    return 0;
}

const Registration fileMarkRegistration({"file-mark", "PATH",
                                 "which file is at the path and whether it holds a whole database: "
                                 "readable|unreadable DEVICE:INODE whole|broken",
                                 runFileMark});

}  // namespace
}  // namespace ostrel::kit
