// The calling thread's priority, and critical sections.
#pragma once

namespace platform {

// In the system's own units: of use only to hand back to setThreadPriority().
int threadPriority();

// The highest priority of an ordinary thread, for one that stands at `current` now.
int highestThreadPriority(int current);

inline int highestThreadPriority()
{
    return highestThreadPriority(threadPriority());
}

// Best effort: Linux lets only a privileged process raise a priority.
bool setThreadPriority(int priority);

// A lock that the thread which holds it may enter again.
struct CriticalSection;

// Null if there is no memory.
CriticalSection* createCriticalSection();
void deleteCriticalSection(CriticalSection* section);

void enterCriticalSection(CriticalSection& section);
void leaveCriticalSection(CriticalSection& section);

} // namespace platform
