/* Threads, mutexes, the readers-writer lock and the logger, over POSIX threads. */
#ifndef ORVELA_THREAD_H
#define ORVELA_THREAD_H

#include <pthread.h>
#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "orvela/ovapi.h"


#if defined(__GNUC__)
#define OV_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define OV_PRINTF_FORMAT(fmt, first)
#endif

OV_BEGIN_DECLS

typedef pthread_t THREADHANDLE;
typedef pthread_mutex_t MUTEX;
typedef MUTEX *PMUTEX;

/* Readers-writer lock. Writers are not starved: while a writer waits, new readers wait too. */
typedef struct SharedLock {
  MUTEX EntryMutex; /* turnstile that keeps new readers out while a writer waits */
  sem_t WriteLock;  /* binary semaphore: the last reader may give back what the first one took */
  MUTEX CountMutex; /* guards ReaderCount */
  int32_t ReaderCount;
} SharedLock, *PSHAREDLOCK;

/* Starts [fn] with [arg] in a new detached thread with default attributes; the identifier goes
   to [*handle] (which may be none). Returns 0 or the system's error number. */
OV_API int thread_CreateThread(THREADHANDLE *handle, void *(*fn)(void *), void *arg) OV_NOEXCEPT;
/* Ends the calling thread. It unwinds the thread's stack, so a C++ caller must not be noexcept. */
OV_API void thread_ExitThread(void);
/* Mutexes with default attributes; each returns the system's result (EINVAL for none). */
OV_API int thread_InitMutex(PMUTEX m) OV_NOEXCEPT;
OV_API int thread_FinishMutex(PMUTEX m) OV_NOEXCEPT;
OV_API int thread_LockMutex(PMUTEX m) OV_NOEXCEPT;
OV_API int thread_UnlockMutex(PMUTEX m) OV_NOEXCEPT;

OV_API void shared_InitLock(PSHAREDLOCK lock) OV_NOEXCEPT;
OV_API void shared_FinishLock(PSHAREDLOCK lock) OV_NOEXCEPT;
OV_API void shared_LockRead(PSHAREDLOCK lock) OV_NOEXCEPT;
OV_API void shared_UnlockRead(PSHAREDLOCK lock) OV_NOEXCEPT;
OV_API void shared_LockWrite(PSHAREDLOCK lock) OV_NOEXCEPT;
OV_API void shared_UnlockWrite(PSHAREDLOCK lock) OV_NOEXCEPT;

/* A message waiting for the logger thread; four words. */
typedef struct LogQueueEntry {
  char *Message;
  time_t Time; /* seconds since the epoch, taken when the message was written */
  struct LogQueueEntry *Prev;
  struct LogQueueEntry *Next;
} LogQueueEntry;

#define LOG_FILENAME_BUFFER 256
#define LOG_MESSAGE_SIZE 256

#define LOG_STATE_RUNNING 0
#define LOG_STATE_STOPPING 1
#define LOG_STATE_STOPPED 2
#define LOG_STATE_DIRECT 3 /* what log_state answers in direct mode */

typedef struct LogObject {
  char *FileNamePattern; /* file name (direct mode) or a format taking year, month (1-12), day and
                            hour as ints (threaded mode); none: logging is off */
  char FileNameBuffer[LOG_FILENAME_BUFFER]; /* the name made from the pattern, cut to fit */
  FILE *File;
  int64_t CurrentPeriod;  /* index of the rotation period of the open file */
  int64_t RotationPeriod; /* seconds a log file lasts; 0: no rotation. Set after log_init. */
  void *(*AllocFunction)(size_t, void *);
  void (*FreeFunction)(void *, void *);
  void *AllocatorData;
  int64_t MessageSize; /* size of every message buffer; longer messages are cut to fit */
  LogQueueEntry *QueueFirst;
  LogQueueEntry *QueueLast;
  MUTEX QueueMutex;  /* guards the queue */
  sem_t QueueSignal; /* free when the logger thread has work or must stop */
  MUTEX StateMutex;  /* guards State */
  int Threaded;
  int State; /* LOG_STATE_RUNNING, LOG_STATE_STOPPING, LOG_STATE_STOPPED */
} LogObject, *PLOGOBJECT;

/* Sets up [log]. [alloc_fn]/[free_fn] (none: the system's) get [allocator_data] as their second
   argument and must be safe to call from several threads in threaded mode. [file_name] is kept,
   not copied. Direct mode ([threaded] 0) opens the file for appending now; threaded mode starts
   a detached logger thread that opens files from the pattern. Returns 0, or 1 when no name is
   given, the file of direct mode cannot be opened or the logger thread cannot start. */
OV_API int log_init(PLOGOBJECT log, void *(*alloc_fn)(size_t, void *), void (*free_fn)(void *, void *),
                    void *allocator_data, char *file_name, int threaded) OV_NOEXCEPT;
/* Logs one message (a line "YYYY.MM.DD hh:mm:ss message" in UTC). Returns 0; 0 without doing
   anything when logging is off; 1 when the message is refused (the log is stopping or stopped)
   or memory runs out. */
OV_API OV_PRINTF_FORMAT(2, 3) int log_printf(PLOGOBJECT log, char *format, ...) OV_NOEXCEPT;
/* LOG_STATE_STOPPED when logging is off, LOG_STATE_DIRECT in direct mode, else the state. In
   threaded mode the object must stay alive until this answers LOG_STATE_STOPPED. */
OV_API int log_state(PLOGOBJECT log) OV_NOEXCEPT;
/* Logs "Shutting down log." and stops the logger; in threaded mode the thread writes what is
   queued, closes the file and then sets LOG_STATE_STOPPED. Returns 0. */
OV_API int log_shutdown(PLOGOBJECT log) OV_NOEXCEPT;

OV_END_DECLS

#endif
