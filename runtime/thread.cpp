// Threads, mutexes and the readers-writer lock over POSIX threads and semaphores.
#include "orvela/thread.h"

#include <cerrno>

namespace {

// Waits on a semaphore, going on waiting when a signal interrupts the wait.
void sem_take(sem_t *s) noexcept {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

}  // namespace

extern "C" int thread_CreateThread(THREADHANDLE *handle, void *(*fn)(void *), void *arg) noexcept {
  if (!fn) return EINVAL;
  THREADHANDLE local;
  if (!handle) handle = &local;
  const int rc = pthread_create(handle, nullptr, fn, arg);
  if (rc != 0) return rc;
  return pthread_detach(*handle);
}

// Not noexcept: ending a thread unwinds its stack.
extern "C" void thread_ExitThread(void) { pthread_exit(nullptr); }

extern "C" int thread_InitMutex(PMUTEX m) noexcept { return m ? pthread_mutex_init(m, nullptr) : EINVAL; }

extern "C" int thread_FinishMutex(PMUTEX m) noexcept { return m ? pthread_mutex_destroy(m) : EINVAL; }

extern "C" int thread_LockMutex(PMUTEX m) noexcept { return m ? pthread_mutex_lock(m) : EINVAL; }

extern "C" int thread_UnlockMutex(PMUTEX m) noexcept { return m ? pthread_mutex_unlock(m) : EINVAL; }

extern "C" void shared_InitLock(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  pthread_mutex_init(&lock->EntryMutex, nullptr);
  sem_init(&lock->WriteLock, 0, 1);
  pthread_mutex_init(&lock->CountMutex, nullptr);
  lock->ReaderCount = 0;
}

extern "C" void shared_FinishLock(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  pthread_mutex_destroy(&lock->EntryMutex);
  sem_destroy(&lock->WriteLock);
  pthread_mutex_destroy(&lock->CountMutex);
}

extern "C" void shared_LockRead(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  pthread_mutex_lock(&lock->EntryMutex);  // waits here while a writer waits for the readers to go
  pthread_mutex_lock(&lock->CountMutex);
  if (lock->ReaderCount++ == 0) sem_take(&lock->WriteLock);  // the first reader keeps writers out
  pthread_mutex_unlock(&lock->CountMutex);
  pthread_mutex_unlock(&lock->EntryMutex);
}

extern "C" void shared_UnlockRead(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  pthread_mutex_lock(&lock->CountMutex);
  if (--lock->ReaderCount == 0) sem_post(&lock->WriteLock);  // the last reader lets writers in
  pthread_mutex_unlock(&lock->CountMutex);
}

extern "C" void shared_LockWrite(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  pthread_mutex_lock(&lock->EntryMutex);  // holding the turnstile stops readers arriving after us
  sem_take(&lock->WriteLock);
  pthread_mutex_unlock(&lock->EntryMutex);
}

extern "C" void shared_UnlockWrite(PSHAREDLOCK lock) noexcept {
  if (!lock) return;
  sem_post(&lock->WriteLock);
}
