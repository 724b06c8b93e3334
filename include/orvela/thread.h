/* Threads, mutexes, the readers-writer lock and the logger. */
#ifndef ORVELA_THREAD_H
#define ORVELA_THREAD_H

#include <pthread.h>
#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

typedef pthread_t THREADHANDLE;
typedef pthread_mutex_t MUTEX;
typedef MUTEX *PMUTEX;

typedef struct SharedLock {
  MUTEX EntryMutex; /* turnstile that keeps new readers out while a writer waits */
  sem_t WriteLock;  /* binary semaphore: may be given back by another thread than the taker */
  MUTEX CountMutex;
  int32_t ReaderCount;
} SharedLock, *PSHAREDLOCK;

OV_API int thread_CreateThread(THREADHANDLE *handle, void *(*fn)(void *), void *arg);
OV_API void thread_ExitThread(void);
OV_API int thread_InitMutex(PMUTEX m);
OV_API int thread_FinishMutex(PMUTEX m);
OV_API int thread_LockMutex(PMUTEX m);
OV_API int thread_UnlockMutex(PMUTEX m);

OV_API void shared_InitLock(PSHAREDLOCK lock);
OV_API void shared_FinishLock(PSHAREDLOCK lock);
OV_API void shared_LockRead(PSHAREDLOCK lock);
OV_API void shared_UnlockRead(PSHAREDLOCK lock);
OV_API void shared_LockWrite(PSHAREDLOCK lock);
OV_API void shared_UnlockWrite(PSHAREDLOCK lock);

typedef struct LogQueueEntry {
  char *Message;
  time_t Time;
  struct LogQueueEntry *Prev;
  struct LogQueueEntry *Next;
} LogQueueEntry;

#define LOG_FILENAME_BUFFER 256
#define LOG_MESSAGE_SIZE 256

typedef struct LogObject {
  char *FileNamePattern;
  char FileNameBuffer[LOG_FILENAME_BUFFER];
  FILE *File;
  int64_t CurrentPeriod;
  int64_t RotationPeriod;
  void *(*AllocFunction)(size_t, void *);
  void (*FreeFunction)(void *, void *);
  void *AllocatorData;
  int64_t MessageSize;
  LogQueueEntry *QueueFirst;
  LogQueueEntry *QueueLast;
  MUTEX QueueMutex;
  sem_t QueueSignal;
  MUTEX StateMutex;
  int Threaded;
  int State; /* 0 running, 1 stop requested, 2 stopped */
} LogObject, *PLOGOBJECT;

OV_API int log_init(PLOGOBJECT log, void *(*alloc_fn)(size_t, void *), void (*free_fn)(void *, void *),
                    void *allocator_data, char *file_name, int threaded);
OV_API int log_printf(PLOGOBJECT log, char *format, ...);
OV_API int log_state(PLOGOBJECT log);
OV_API int log_shutdown(PLOGOBJECT log);

OV_END_DECLS

#endif
