#pragma once

// Whether a read failed because the program that writes the Messages database was at work on it.

#include <exception>

namespace ostrel {

// Whether `error` is a read that the program writing the database kept out or went on
// writing under: its checkpoint held the lock a read needs for longer than the read waits,
// or wrote into the files under the read. A read a moment later gets through; a copy
// written over the files is not this, and says so.
bool keptOutByTheWriter(const std::exception_ptr& error);

}  // namespace ostrel
