// In place of libgcc's thread support (gthr-win32), whose one object holds
// every primitive of the win32 thread model (once, keys, mutexes and
// recursive ones, some 1.7 KB with its unwind tables) and brings the
// start-up code's thread-key destructors along. Of all of them the runtime
// calls only the plain mutex that guards its emergency exception pool,
// made as the module loads and destroyed as it unloads. This is that
// mutex as the thread model makes it: a count of the threads that hold or
// wait for it, from -1 for none, and a semaphore that those waiting sleep
// on.

// The thread model's header as libgcc and libstdc++ are built with it: the
// mutex's type and these functions' declarations, without its inline forms.
#define __GTHREAD_HIDE_WIN32API 1
#include <bits/gthr.h>
#include <windows.h>

extern "C" {

void __gthr_win32_mutex_init_function(__gthread_mutex_t* mutex) {
  mutex->counter = -1;
  mutex->sema = CreateSemaphoreW(nullptr, 0, 65535, nullptr);
}

void __gthr_win32_mutex_destroy(__gthread_mutex_t* mutex) {
  CloseHandle(static_cast<HANDLE>(mutex->sema));
}

// 0 once the mutex is held; 1 when the wait failed, which leaves the count
// as it was.
int __gthr_win32_mutex_lock(__gthread_mutex_t* mutex) {
  if (InterlockedIncrement(&mutex->counter) == 0 ||
      WaitForSingleObject(mutex->sema, INFINITE) == WAIT_OBJECT_0) {
    return 0;
  }
  InterlockedDecrement(&mutex->counter);
  return 1;
}

// Wakes one waiting thread, if any; 1 when the semaphore could not be
// released.
int __gthr_win32_mutex_unlock(__gthread_mutex_t* mutex) {
  if (InterlockedDecrement(&mutex->counter) >= 0) {
    return ReleaseSemaphore(mutex->sema, 1, nullptr) ? 0 : 1;
  }
  return 0;
}
}
