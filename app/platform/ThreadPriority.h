#pragma once

// Scheduling priority of background threads, so that long work done for the user gives way
// to the main thread and to Qt's painting helpers whenever they want a processor.

namespace ostrel {

// The nice value background threads run at. A busy processor shared with the main thread
// gives such a thread about a tenth of the main thread's share, yet on an idle machine it
// still runs at full speed.
inline constexpr int backgroundNiceness = 10;

// Lowers the calling thread to `backgroundNiceness`; a thread already lower keeps its own.
// Threads it starts afterwards inherit the value, and it cannot be raised again, so call it
// only on threads that do background work for good. Returns false where the system refused.
bool runInBackground();

// The calling thread's nice value.
int currentNiceness();

// Makes every thread of Qt's global thread pool now, from the calling thread, and keeps them
// for good: Qt's painting splits large fills over that pool, and a thread created later by a
// background thread would inherit its lower priority. Call on the main thread before any
// background work starts; later calls do nothing.
void keepPaintingHelpersAtOwnPriority();

}  // namespace ostrel
