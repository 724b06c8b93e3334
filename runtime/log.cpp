// The logger: time-stamped lines to a file, written directly or by a thread fed from a queue.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "orvela/thread.h"
#include "runtime/log_clock.h"
#include "runtime/system_alloc.h"

namespace {

time_t system_clock() { return std::time(nullptr); }

std::atomic<log_ClockFunction> clock_source{&system_clock};

time_t now() noexcept { return clock_source.load(std::memory_order_relaxed)(); }

void sem_take(sem_t *s) noexcept {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

void write_line(FILE *f, time_t when, const char *message) noexcept {
  struct tm t;
  gmtime_r(&when, &t);
  std::fprintf(f, "%4d.%02d.%02d %02d:%02d:%02d %s\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
               t.tm_min, t.tm_sec, message);
}

int read_state(LogObject *log) noexcept {
  pthread_mutex_lock(&log->StateMutex);
  const int s = log->State;
  pthread_mutex_unlock(&log->StateMutex);
  return s;
}

LogQueueEntry *pop(LogObject *log) noexcept {
  pthread_mutex_lock(&log->QueueMutex);
  LogQueueEntry *e = log->QueueFirst;
  if (e) {
    log->QueueFirst = e->Next;
    if (log->QueueFirst)
      log->QueueFirst->Prev = nullptr;
    else
      log->QueueLast = nullptr;
  }
  pthread_mutex_unlock(&log->QueueMutex);
  return e;
}

// Writes one queued message into the file of its period, opening (and rotating) files as the
// entry's time asks, then releases the entry. A message that finds no open file is dropped.
void write_entry(LogObject *log, LogQueueEntry *e) noexcept {
  struct tm t;
  gmtime_r(&e->Time, &t);
  const int64_t period = log->RotationPeriod != 0 ? static_cast<int64_t>(e->Time) / log->RotationPeriod : 0;
  if (log->File && log->RotationPeriod != 0 && period != log->CurrentPeriod) {
    std::fclose(log->File);
    log->File = nullptr;
  }
  if (!log->File) {
    // A name longer than the buffer is cut to fit rather than written past its end.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(log->FileNameBuffer, sizeof log->FileNameBuffer, log->FileNamePattern, t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour);
#pragma GCC diagnostic pop
    log->File = std::fopen(log->FileNameBuffer, "a");
    if (log->RotationPeriod != 0) log->CurrentPeriod = period;
  }
  if (log->File) write_line(log->File, e->Time, e->Message);
  log->FreeFunction(e->Message, log->AllocatorData);
  log->FreeFunction(e, log->AllocatorData);
}

void *logger_thread(void *arg) {
  LogObject *log = static_cast<LogObject *>(arg);
  for (;;) {
    sem_take(&log->QueueSignal);
    while (LogQueueEntry *e = pop(log)) write_entry(log, e);
    if (log->File) std::fflush(log->File);
    if (read_state(log) == LOG_STATE_STOPPING) break;
  }
  // log_printf refuses messages once the stop is requested and checks that under QueueMutex, so
  // what it accepted before is in the queue now and nothing more can arrive.
  while (LogQueueEntry *e = pop(log)) write_entry(log, e);
  if (log->File) {
    std::fclose(log->File);
    log->File = nullptr;
  }
  // The last touch of the object: once it reads stopped, its owner may release it.
  pthread_mutex_lock(&log->StateMutex);
  log->State = LOG_STATE_STOPPED;
  pthread_mutex_unlock(&log->StateMutex);
  return nullptr;
}

}  // namespace

log_ClockFunction log_SetClock(log_ClockFunction clock) noexcept {
  return clock_source.exchange(clock ? clock : &system_clock);
}

extern "C" int log_init(PLOGOBJECT log, void *(*alloc_fn)(size_t, void *), void (*free_fn)(void *, void *),
                        void *allocator_data, char *file_name, int threaded) noexcept {
  if (!log) return 1;
  log->AllocatorData = allocator_data;
  log->AllocFunction = alloc_fn ? alloc_fn : &sysalloc::allocate;
  log->FreeFunction = free_fn ? free_fn : &sysalloc::release;
  log->FileNamePattern = file_name;
  log->FileNameBuffer[0] = '\0';
  log->MessageSize = LOG_MESSAGE_SIZE;
  log->QueueFirst = nullptr;
  log->QueueLast = nullptr;
  log->State = LOG_STATE_RUNNING;
  log->File = nullptr;
  log->CurrentPeriod = 0;
  log->RotationPeriod = 0;
  log->Threaded = threaded ? 1 : 0;
  if (!file_name) return 1;
  if (!threaded) {
    log->File = std::fopen(file_name, "a");
    return log->File ? 0 : 1;
  }
  pthread_mutex_init(&log->QueueMutex, nullptr);
  pthread_mutex_init(&log->StateMutex, nullptr);
  sem_init(&log->QueueSignal, 0, 0);  // taken: the logger thread waits until there is work
  THREADHANDLE thread;
  if (thread_CreateThread(&thread, &logger_thread, log) != 0) {
    log->State = LOG_STATE_STOPPED;  // no thread: refuse messages instead of queueing them forever
    return 1;
  }
  return 0;
}

extern "C" int log_printf(PLOGOBJECT log, char *format, ...) noexcept {
  if (!log) return 1;
  if (!log->FileNamePattern) return 0;  // logging is off
  if (log->Threaded ? read_state(log) != LOG_STATE_RUNNING : log->State == LOG_STATE_STOPPED) return 1;
  const size_t size = log->MessageSize > 0 ? static_cast<size_t>(log->MessageSize) : LOG_MESSAGE_SIZE;
  char *message = static_cast<char *>(log->AllocFunction(size, log->AllocatorData));
  if (!message) return 1;
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, size, format ? format : "", args);  // cut to the buffer, never past it
  va_end(args);
  const time_t when = now();

  if (!log->Threaded) {
    if (log->File) {
      write_line(log->File, when, message);
      std::fflush(log->File);
    }
    log->FreeFunction(message, log->AllocatorData);
    return 0;
  }

  LogQueueEntry *entry = static_cast<LogQueueEntry *>(log->AllocFunction(sizeof(LogQueueEntry), log->AllocatorData));
  if (!entry) {
    log->FreeFunction(message, log->AllocatorData);
    return 1;
  }
  entry->Message = message;
  entry->Time = when;
  entry->Next = nullptr;
  pthread_mutex_lock(&log->QueueMutex);
  // Checked again under the queue lock: after a stop request nothing may join the queue, or the
  // stopped thread would never write or release it.
  if (read_state(log) != LOG_STATE_RUNNING) {
    pthread_mutex_unlock(&log->QueueMutex);
    log->FreeFunction(message, log->AllocatorData);
    log->FreeFunction(entry, log->AllocatorData);
    return 1;
  }
  const bool was_empty = log->QueueFirst == nullptr;
  entry->Prev = log->QueueLast;
  if (log->QueueLast)
    log->QueueLast->Next = entry;
  else
    log->QueueFirst = entry;
  log->QueueLast = entry;
  pthread_mutex_unlock(&log->QueueMutex);
  if (was_empty) sem_post(&log->QueueSignal);
  return 0;
}

extern "C" int log_state(PLOGOBJECT log) noexcept {
  if (!log || !log->FileNamePattern) return LOG_STATE_STOPPED;
  if (!log->Threaded) return LOG_STATE_DIRECT;
  return read_state(log);
}

extern "C" int log_shutdown(PLOGOBJECT log) noexcept {
  if (!log || !log->FileNamePattern) return 0;
  char format[] = "Shutting down log.";
  log_printf(log, format);
  if (log->Threaded) {
    pthread_mutex_lock(&log->StateMutex);
    const bool running = log->State == LOG_STATE_RUNNING;
    if (running) log->State = LOG_STATE_STOPPING;  // a second shutdown leaves a stopped log stopped
    pthread_mutex_unlock(&log->StateMutex);
    if (running) sem_post(&log->QueueSignal);
  } else {
    log->State = LOG_STATE_STOPPED;
    if (log->File) {
      std::fclose(log->File);
      log->File = nullptr;
    }
  }
  return 0;
}
