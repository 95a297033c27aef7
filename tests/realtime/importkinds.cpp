// Which imported functions an audio thread may call. The allowed list is short on purpose and
// each entry says why: a function belongs on it only if it neither allocates, takes or waits
// for a lock, sleeps nor enters the kernel. Everything else is a violation; the named groups
// below only say which kind, and an unknown function counts as a system call.
#include "importwatch.h"

#include <cstring>

namespace kvrt {

namespace {

struct KnownImport
{
	const char* name;
	ImportKind kind;
};

constexpr ImportKind kAllowed = ImportKind::allowed;
constexpr ImportKind kAllocation = ImportKind::allocation;
constexpr ImportKind kLock = ImportKind::lock;
constexpr ImportKind kWait = ImportKind::wait;

const KnownImport kKnownImports[] = {
    // Memory and strings: loops over the caller's bytes, no state of their own.
    {"memcpy", kAllowed}, {"memmove", kAllowed}, {"memset", kAllowed}, {"memcmp", kAllowed},
    {"memchr", kAllowed}, {"strlen", kAllowed}, {"strnlen", kAllowed}, {"strcmp", kAllowed},
    {"strncmp", kAllowed}, {"strchr", kAllowed}, {"strrchr", kAllowed}, {"wcslen", kAllowed},
    {"wcsnlen", kAllowed}, {"wcscmp", kAllowed}, {"wcsncmp", kAllowed},

    // Maths: pure computations on their arguments.
    {"sin", kAllowed}, {"cos", kAllowed}, {"tan", kAllowed}, {"asin", kAllowed},
    {"acos", kAllowed}, {"atan", kAllowed}, {"atan2", kAllowed}, {"sinh", kAllowed},
    {"cosh", kAllowed}, {"tanh", kAllowed}, {"exp", kAllowed}, {"log", kAllowed},
    {"log10", kAllowed}, {"pow", kAllowed}, {"sqrt", kAllowed}, {"fmod", kAllowed},
    {"floor", kAllowed}, {"ceil", kAllowed}, {"fabs", kAllowed}, {"ldexp", kAllowed},
    {"frexp", kAllowed}, {"modf", kAllowed}, {"sinf", kAllowed}, {"cosf", kAllowed},
    {"tanf", kAllowed}, {"atan2f", kAllowed}, {"expf", kAllowed}, {"logf", kAllowed},
    {"log10f", kAllowed}, {"powf", kAllowed}, {"sqrtf", kAllowed}, {"fmodf", kAllowed},
    {"floorf", kAllowed}, {"ceilf", kAllowed}, {"hypot", kAllowed}, {"_hypot", kAllowed},

    // Clocks: reads of the time stamp counter or of the page the kernel shares with every
    // process, no kernel entry.
    {"QueryPerformanceCounter", kAllowed}, {"QueryPerformanceFrequency", kAllowed},
    {"GetTickCount", kAllowed}, {"GetTickCount64", kAllowed},
    {"GetSystemTimeAsFileTime", kAllowed},

    // The thread's own block: identities, pseudo handles and the last error are fields of
    // it. TlsGetValue reads a slot of it (no allocation: a slot is allocated by TlsAlloc and,
    // for the slots beyond the first 64, by the first TlsSetValue). So the emulated
    // thread-local storage of the module's runtime, statically linked and not an import, is
    // seen by what it calls: the first touch of a thread_local on a thread allocates (calloc,
    // malloc) and stores the thread's array (TlsSetValue); every later touch is a TlsGetValue.
    {"GetCurrentThreadId", kAllowed}, {"GetCurrentProcessId", kAllowed},
    {"GetCurrentThread", kAllowed}, {"GetCurrentProcess", kAllowed}, {"GetLastError", kAllowed},
    {"SetLastError", kAllowed}, {"TlsGetValue", kAllowed},

    // Allocation: the C runtime's heap, the process heaps, virtual memory, COM's allocator.
    {"malloc", kAllocation}, {"calloc", kAllocation}, {"realloc", kAllocation},
    {"free", kAllocation}, {"_aligned_malloc", kAllocation}, {"_aligned_realloc", kAllocation},
    {"_aligned_free", kAllocation}, {"_aligned_offset_malloc", kAllocation},
    {"_strdup", kAllocation}, {"_wcsdup", kAllocation}, {"strdup", kAllocation},
    {"HeapAlloc", kAllocation}, {"HeapReAlloc", kAllocation}, {"HeapFree", kAllocation},
    {"HeapCreate", kAllocation}, {"HeapDestroy", kAllocation}, {"LocalAlloc", kAllocation},
    {"LocalReAlloc", kAllocation}, {"LocalFree", kAllocation}, {"GlobalAlloc", kAllocation},
    {"GlobalReAlloc", kAllocation}, {"GlobalFree", kAllocation}, {"VirtualAlloc", kAllocation},
    {"VirtualFree", kAllocation}, {"CoTaskMemAlloc", kAllocation},
    {"CoTaskMemRealloc", kAllocation}, {"CoTaskMemFree", kAllocation},
    {"TlsSetValue", kAllocation},

    // Locks: taking, releasing, creating and signalling what other threads wait on.
    {"EnterCriticalSection", kLock}, {"TryEnterCriticalSection", kLock},
    {"LeaveCriticalSection", kLock}, {"InitializeCriticalSection", kLock},
    {"InitializeCriticalSectionAndSpinCount", kLock}, {"InitializeCriticalSectionEx", kLock},
    {"DeleteCriticalSection", kLock}, {"AcquireSRWLockExclusive", kLock},
    {"AcquireSRWLockShared", kLock}, {"TryAcquireSRWLockExclusive", kLock},
    {"TryAcquireSRWLockShared", kLock}, {"ReleaseSRWLockExclusive", kLock},
    {"ReleaseSRWLockShared", kLock}, {"CreateMutexA", kLock}, {"CreateMutexW", kLock},
    {"CreateMutexExA", kLock}, {"CreateMutexExW", kLock}, {"ReleaseMutex", kLock},
    {"CreateSemaphoreA", kLock}, {"CreateSemaphoreW", kLock}, {"CreateSemaphoreExA", kLock},
    {"CreateSemaphoreExW", kLock}, {"ReleaseSemaphore", kLock}, {"CreateEventA", kLock},
    {"CreateEventW", kLock}, {"CreateEventExA", kLock}, {"CreateEventExW", kLock},
    {"SetEvent", kLock}, {"ResetEvent", kLock}, {"PulseEvent", kLock},
    {"WakeConditionVariable", kLock}, {"WakeAllConditionVariable", kLock},
    {"WakeByAddressSingle", kLock}, {"WakeByAddressAll", kLock}, {"_lock", kLock},
    {"_unlock", kLock}, {"_lock_file", kLock}, {"_unlock_file", kLock},

    // Waits: giving up the processor until time passes or another thread signals.
    {"Sleep", kWait}, {"SleepEx", kWait}, {"SwitchToThread", kWait},
    {"WaitForSingleObject", kWait}, {"WaitForSingleObjectEx", kWait},
    {"WaitForMultipleObjects", kWait}, {"WaitForMultipleObjectsEx", kWait},
    {"SignalObjectAndWait", kWait}, {"MsgWaitForMultipleObjects", kWait},
    {"MsgWaitForMultipleObjectsEx", kWait}, {"SleepConditionVariableCS", kWait},
    {"SleepConditionVariableSRW", kWait}, {"WaitOnAddress", kWait},
};

} // namespace

ImportKind importKind (const char* function)
{
	for (const KnownImport& known : kKnownImports)
		if (std::strcmp (known.name, function) == 0)
			return known.kind;
	return ImportKind::systemCall;
}

} // namespace kvrt
