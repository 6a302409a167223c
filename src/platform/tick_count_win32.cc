// Windows XP has no GetTickCount64, and a program whose import table names a
// function the system lacks does not start at all. The thread library that
// the C++ runtime links in asks for it through its import pointer; this file
// defines that pointer itself, aimed at a count XP has, so that the programs'
// import tables ask KERNEL32 for nothing XP lacks. It is linked into each
// program as an object of its own, ahead of the libraries, so the linker
// takes this pointer and never fetches the system's.

#include <windows.h>

namespace {

// Milliseconds since the system started, from the performance counter, which
// every Windows since 2000 has and which, unlike GetTickCount, does not wrap
// after 49 days.
ULONGLONG WINAPI MillisecondsSinceStart() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
      !::QueryPerformanceCounter(&count)) {
    return ::GetTickCount();
  }
  const ULONGLONG ticks = static_cast<ULONGLONG>(count.QuadPart);
  const ULONGLONG perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
  return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

using TickCountFunction = ULONGLONG(WINAPI*)();

}  // namespace

// The import pointer's own name: 32-bit Windows decorates it with the calling
// convention, 64-bit Windows does not.
#if defined(__i386__)
extern "C" const TickCountFunction kTickCountImport __asm__("__imp__GetTickCount64@0");
#else
extern "C" const TickCountFunction kTickCountImport __asm__("__imp_GetTickCount64");
#endif
extern "C" const TickCountFunction kTickCountImport = MillisecondsSinceStart;
