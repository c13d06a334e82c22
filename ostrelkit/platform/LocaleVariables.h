#pragma once

// The locale variables of this process's environment as POSIX reads them: one set to the
// empty string counts as not set.

namespace ostrel {

// Takes every locale variable that is set but empty (LC_ALL, each LC_ category, LANG and
// LANGUAGE) out of this process's environment, so that the next one in line decides. ICU
// would otherwise take an empty LC_ALL for its root locale ("2015 M01 1"). Call it first
// thing in a program's entry, before any thread starts or any locale is read.
void dropEmptyLocaleVariables();

}  // namespace ostrel
