#pragma once
// Hand-offs between threads that happen inside libraries built without ThreadSanitizer: Qt's
// event queue and its blocking queued calls, GStreamer's streaming threads. The locks those
// libraries take are invisible to it, so in a ThreadSanitizer build each hand-off is marked:
// what one thread did before HandOff(key) is ordered before what another thread does after a
// later TakeOver(key) with the same key. In other builds both do nothing.

namespace platform {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline void HandOff(const void* key) { __tsan_release(const_cast<void*>(key)); }
inline void TakeOver(const void* key) { __tsan_acquire(const_cast<void*>(key)); }
#else
inline void HandOff(const void*) {}
inline void TakeOver(const void*) {}
#endif

}  // namespace platform
