// What Windows XP lacks and the runtime of the mingw-w64 builds asks for.
//
// The threads runtime that GCC's C++ library is linked with imports
// GetTickCount64, which Windows XP does not have: a program importing it does
// not start there, and boards run under NTVDM on 32-bit Windows XP. This
// object gives the runtime its own pointer to a replacement, so the linker
// takes that and the program imports no GetTickCount64. It is linked into
// each program as an object of its own (a library member would be looked at
// before the runtime asks for the name, and left out).

#include <windows.h>

namespace {

// The milliseconds since the system started, GetTickCount's 32-bit count
// carried on past its wrap every 49.7 days.
ULONGLONG WINAPI TickCount64() {
  static DWORD last = 0;
  static ULONGLONG wraps = 0;
  const DWORD now = ::GetTickCount();
  if (now < last) wraps += 1ULL << 32;
  last = now;
  return wraps + now;
}

}  // namespace

#ifdef _WIN64
extern "C" ULONGLONG(WINAPI* const orvanex_get_tick_count_64)() __asm__("__imp_GetTickCount64");
#else
extern "C" ULONGLONG(WINAPI* const orvanex_get_tick_count_64)() __asm__("__imp__GetTickCount64@0");
#endif
extern "C" ULONGLONG(WINAPI* const orvanex_get_tick_count_64)() = TickCount64;
