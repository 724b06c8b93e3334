// The clock the logger stamps its messages with. Internal to the engine: tests replace it to
// write messages "in" chosen hours and so show rotation without waiting for the real clock.
#ifndef ORVELA_RUNTIME_LOG_CLOCK_H
#define ORVELA_RUNTIME_LOG_CLOCK_H

#include <ctime>

using log_ClockFunction = time_t (*)();

// Installs [clock] (none restores the system clock) and returns the one installed before.
log_ClockFunction log_SetClock(log_ClockFunction clock) noexcept;

#endif
