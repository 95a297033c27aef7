// Defines the entry points listed below in a library that the dynamic linker searches before
// the C library and the C++ runtime, so that every module of the process (a plug-in loaded
// later among them) calls these. Each counts the call when the calling thread is armed and
// passes it on: the malloc family to glibc's __libc_* functions, which need no lookup (a lookup
// may allocate), operator new and delete to the same, everything else to the definition found
// next after this library, looked up on first use.
#include "watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

extern "C" {
// Declared here by hand because none of the included headers declares them. The malloc family and
// operator new and delete below call these directly.
void* __libc_malloc (size_t size);
void* __libc_calloc (size_t count, size_t size);
void* __libc_realloc (void* block, size_t size);
void __libc_free (void* block);
void* __libc_memalign (size_t alignment, size_t size);
void* __libc_valloc (size_t size);
void* __libc_pvalloc (size_t size);
}

namespace kvrt {

// The definition behind the declaration in interposer.h, with the same TLS model. It starts false,
// so a thread that never sets it is never counted.
__thread bool armed __attribute__ ((tls_model ("initial-exec"))) = false;

namespace {

// One tally per category. calls counts every armed call, and first holds the name of the first
// counted function.
struct Tally
{
	std::atomic<unsigned long> calls {0};
	// Zero-initialized, so it reads as an empty string until a first violation is recorded. The
	// copy below never writes the last of the 40 bytes, which stays the terminator.
	char first[40] {};
};

// Indexed by the Category's integer value, so kCategoryCount must equal the number of enumerators.
Tally tallies[kCategoryCount];

} // namespace

/** Out of line and reached only from armed threads: in gdb, "break kvrt::recordViolation"
    stops at every violation with the offending call on the stack. */
__attribute__ ((noinline)) void recordViolation (Category category, const char* function)
{
	// category must be one of the enumerators, since its value indexes the array unchecked.
	Tally& tally = tallies[static_cast<int> (category)];
	// fetch_add returns the count before this call, so only the call that takes it from 0 to 1
	// copies the name. For example, a third armed malloc sees 2 and returns at once, leaving the
	// first name in place.
	if (tally.calls.fetch_add (1, std::memory_order_relaxed) != 0)
		return;
	// Copies at most 39 characters, because i + 1 < 40 stops at i = 39. A name such as
	// "pthread_mutex_timedlock" (23 characters) fits whole, and a longer one is cut at 39.
	for (size_t i = 0; i + 1 < sizeof tally.first && function[i] != '\0'; ++i)
		tally.first[i] = function[i];
}

unsigned long violationCount (Category category)
{
	// Relaxed is enough: only the number is read, with no other data ordered against it.
	return tallies[static_cast<int> (category)].calls.load (std::memory_order_relaxed);
}

void printViolations ()
{
	for (int i = 0; i < kCategoryCount; ++i)
	{
		const Tally& tally = tallies[i];
		const unsigned long count = tally.calls.load (std::memory_order_relaxed);
		// With a zero count the separator is empty and first is still empty, so the line ends
		// after the number.
		printf ("%-12s %lu%s%s\n", categoryName (static_cast<Category> (i)), count,
		        count ? ", first: " : "", tally.first);
	}
}

// Does nothing and reports success, leaving error untouched. Calls reach this library through the
// dynamic linker's search order, so no module needs watching.
bool watchModule (const void*, std::string&)
{
	return true;
}

namespace {

void countCall (Category category, const char* function)
{
	// A plain thread-local load. An unarmed thread returns here without touching any tally.
	if (armed)
		recordViolation (category, function);
}

/** The definition that this library hides, looked up once. Racing first calls look up the
    same address; a zero-initialized static needs no guard, which could lock. */
template <auto& function>
auto nextDefinition (const char* name)
{
	// Each function passed to KV_NEXT instantiates its own template, so every interposed function
	// caches its own address.
	static std::atomic<void*> found {nullptr};
	void* address = found.load (std::memory_order_acquire);
	if (!address)
	{
		// The lookup is this library's doing, not the caller's.
		const bool wasArmed = armed;
		armed = false;
		address = dlsym (RTLD_NEXT, name);
		armed = wasArmed;
		found.store (address, std::memory_order_release);
	}
	// Cast to a pointer of the interposed function's own type, so the forwarded arguments are
	// checked against that signature.
	return reinterpret_cast<decltype (&function)> (address);
}

/** The mode argument that open and openat read only when they may create a file. */
mode_t creationMode (int flags, va_list arguments)
{
	// O_TMPFILE spans several flag bits, so all of them must be present. O_DIRECTORY alone, which
	// shares a bit with it, does not count as creating.
	const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
	// The mode is read only with a creating flag, because the caller passes no such argument
	// otherwise. In that case 0 is passed on.
	return creates ? va_arg (arguments, mode_t) : 0;
}

/** glibc answers a request for zero bytes with a block of its own, as operator new must. */
void* allocate (size_t size, size_t alignment, const char* function)
{
	// Counted before allocating, so a request that fails is still counted.
	countCall (Category::allocation, function);
	// An alignment of 0 means plain malloc. Any other value goes to memalign, which serves
	// posix_memalign, aligned_alloc, memalign and the aligned forms of operator new.
	return alignment ? __libc_memalign (alignment, size) : __libc_malloc (size);
}

void* allocateOrThrow (size_t size, size_t alignment, const char* function)
{
	if (void* block = allocate (size, alignment, function))
		return block;
	// Only the throwing forms of operator new come here. The nothrow forms call allocate and
	// return null instead.
	throw std::bad_alloc ();
}

void release (void* block, const char* function)
{
	// Freeing null does nothing, so it is no violation.
	if (block)
		countCall (Category::allocation, function);
	// Reached with null as well; only the counting above is skipped for it.
	__libc_free (block);
}

} // namespace
} // namespace kvrt

using kvrt::Category;

// The definition of the global function found after this library. #function supplies the name for
// dlsym.
#define KV_NEXT(function) kvrt::nextDefinition<::function> (#function)
// Counts the call under the given category with the function's name as text, then returns the
// hidden definition's result with the arguments unchanged. It serves as a whole function body, and
// the use site supplies the final semicolon.
#define KV_FORWARD(category, function, ...)          \
	kvrt::countCall (Category::category, #function); \
	return KV_NEXT (function) (__VA_ARGS__)

extern "C" {

//--- allocation
void* malloc (size_t size) noexcept { return kvrt::allocate (size, 0, "malloc"); }
void free (void* block) noexcept { kvrt::release (block, "free"); }

void* calloc (size_t count, size_t size) noexcept
{
	// Counted unconditionally, whatever the sizes or the result.
	kvrt::countCall (Category::allocation, "calloc");
	return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size) noexcept
{
	// Unlike free, counted even when block is null or size is zero.
	kvrt::countCall (Category::allocation, "realloc");
	return __libc_realloc (block, size);
}

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
	// With 8-byte pointers, 16 passes, 24 fails the power-of-two test (24 & 23 is 16), and 4 fails
	// the multiple test. Such requests return before allocate, so they are never counted.
	if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof (void*) != 0)
		return EINVAL;
	void* block = kvrt::allocate (size, alignment, "posix_memalign");
	// On failure *result is left as the caller had it.
	if (!block)
		return ENOMEM;
	*result = block;
	return 0;
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
	// The alignment is not checked here; a value of 0 falls back to plain malloc in allocate.
	return kvrt::allocate (size, alignment, "aligned_alloc");
}
void* memalign (size_t alignment, size_t size) noexcept
{
	return kvrt::allocate (size, alignment, "memalign");
}
void* valloc (size_t size) noexcept
{
	kvrt::countCall (Category::allocation, "valloc");
	return __libc_valloc (size);
}
void* pvalloc (size_t size) noexcept
{
	kvrt::countCall (Category::allocation, "pvalloc");
	return __libc_pvalloc (size);
}

//--- locks
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
	// Every call counts, so a trylock that succeeds at once is still a lock violation.
	KV_FORWARD (lock, pthread_mutex_lock, mutex);
}
int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
	KV_FORWARD (lock, pthread_mutex_trylock, mutex);
}
int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* until) noexcept
{
	KV_FORWARD (lock, pthread_mutex_timedlock, mutex, until);
}
int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
	KV_FORWARD (lock, pthread_rwlock_rdlock, lock);
}
int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
	KV_FORWARD (lock, pthread_rwlock_wrlock, lock);
}
int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock) noexcept
{
	KV_FORWARD (lock, pthread_rwlock_tryrdlock, lock);
}
int pthread_rwlock_trywrlock (pthread_rwlock_t* lock) noexcept
{
	KV_FORWARD (lock, pthread_rwlock_trywrlock, lock);
}
int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
	KV_FORWARD (lock, pthread_spin_lock, lock);
}
int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
	// Condition waits are tallied as locks, not waits.
	KV_FORWARD (lock, pthread_cond_wait, condition, mutex);
}
int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex,
                            const timespec* until)
{
	KV_FORWARD (lock, pthread_cond_timedwait, condition, mutex, until);
}
int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                            const timespec* until)
{
	KV_FORWARD (lock, pthread_cond_clockwait, condition, mutex, clock, until);
}
int pthread_cond_signal (pthread_cond_t* condition) noexcept
{
	// Signalling is counted as a lock even though it does not block.
	KV_FORWARD (lock, pthread_cond_signal, condition);
}
int pthread_cond_broadcast (pthread_cond_t* condition) noexcept
{
	KV_FORWARD (lock, pthread_cond_broadcast, condition);
}
// Semaphores count as locks, both when waiting and when posting.
int sem_wait (sem_t* semaphore) { KV_FORWARD (lock, sem_wait, semaphore); }
int sem_timedwait (sem_t* semaphore, const timespec* until)
{
	KV_FORWARD (lock, sem_timedwait, semaphore, until);
}
int sem_post (sem_t* semaphore) noexcept { KV_FORWARD (lock, sem_post, semaphore); }

//--- waits
int nanosleep (const timespec* duration, timespec* remaining)
{
	KV_FORWARD (wait, nanosleep, duration, remaining);
}
int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
{
	KV_FORWARD (wait, clock_nanosleep, clock, flags, duration, remaining);
}
int usleep (useconds_t microseconds) { KV_FORWARD (wait, usleep, microseconds); }
unsigned int sleep (unsigned int seconds) { KV_FORWARD (wait, sleep, seconds); }
// Counted as a wait even when the yield returns at once.
int sched_yield () noexcept { KV_FORWARD (wait, sched_yield); }
int pthread_join (pthread_t thread, void** result)
{
	KV_FORWARD (wait, pthread_join, thread, result);
}
int poll (pollfd* files, nfds_t count, int timeout)
{
	KV_FORWARD (wait, poll, files, count, timeout);
}
int ppoll (pollfd* files, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
	KV_FORWARD (wait, ppoll, files, count, timeout, mask);
}
int select (int count, fd_set* reading, fd_set* writing, fd_set* failing, timeval* timeout)
{
	KV_FORWARD (wait, select, count, reading, writing, failing, timeout);
}
int pselect (int count, fd_set* reading, fd_set* writing, fd_set* failing, const timespec* timeout,
             const sigset_t* mask)
{
	KV_FORWARD (wait, pselect, count, reading, writing, failing, timeout, mask);
}
int epoll_wait (int poller, epoll_event* events, int count, int timeout)
{
	KV_FORWARD (wait, epoll_wait, poller, events, count, timeout);
}

//--- system calls
long syscall (long number, ...) noexcept
{
	// The kernel takes at most six arguments; passing unused ones on does no harm.
	va_list arguments;
	va_start (arguments, number);
	// Each argument is read as a long, so pointer arguments are passed on as their integer value.
	long values[6];
	for (long& value : values)
		value = va_arg (arguments, long);
	va_end (arguments);
	KV_FORWARD (systemCall, syscall, number, values[0], values[1], values[2], values[3], values[4],
	            values[5]);
}

int ioctl (int file, unsigned long request, ...) noexcept
{
	va_list arguments;
	va_start (arguments, request);
	// The one optional argument is read as a pointer and passed on as such.
	void* argument = va_arg (arguments, void*);
	va_end (arguments);
	KV_FORWARD (systemCall, ioctl, file, request, argument);
}

int open (const char* path, int flags, ...)
{
	va_list arguments;
	va_start (arguments, flags);
	const mode_t mode = kvrt::creationMode (flags, arguments);
	va_end (arguments);
	// The mode always goes as the third argument, 0 when nothing is created.
	KV_FORWARD (systemCall, open, path, flags, mode);
}

int openat (int folder, const char* path, int flags, ...)
{
	va_list arguments;
	va_start (arguments, flags);
	const mode_t mode = kvrt::creationMode (flags, arguments);
	va_end (arguments);
	KV_FORWARD (systemCall, openat, folder, path, flags, mode);
}

int vprintf (const char* format, va_list arguments)
{
	KV_FORWARD (systemCall, vprintf, format, arguments);
}
int vfprintf (FILE* stream, const char* format, va_list arguments)
{
	KV_FORWARD (systemCall, vfprintf, stream, format, arguments);
}

int printf (const char* format, ...)
{
	// Counted once under printf's own name. The hidden vprintf is then called directly, not this
	// library's vprintf, so one printf is never counted twice.
	kvrt::countCall (Category::systemCall, "printf");
	va_list arguments;
	va_start (arguments, format);
	const int written = KV_NEXT (vprintf) (format, arguments);
	va_end (arguments);
	return written;
}

int fprintf (FILE* stream, const char* format, ...)
{
	kvrt::countCall (Category::systemCall, "fprintf");
	va_list arguments;
	va_start (arguments, format);
	// As in printf: the hidden vfprintf is called directly, so the call counts only as fprintf.
	const int written = KV_NEXT (vfprintf) (stream, format, arguments);
	va_end (arguments);
	return written;
}

ssize_t read (int file, void* bytes, size_t count)
{
	KV_FORWARD (systemCall, read, file, bytes, count);
}
ssize_t write (int file, const void* bytes, size_t count)
{
	KV_FORWARD (systemCall, write, file, bytes, count);
}
int close (int file) { KV_FORWARD (systemCall, close, file); }
int fsync (int file) { KV_FORWARD (systemCall, fsync, file); }
// Buffered stdio calls count as system calls whether or not they reach the kernel.
FILE* fopen (const char* path, const char* mode) { KV_FORWARD (systemCall, fopen, path, mode); }
int fclose (FILE* stream) { KV_FORWARD (systemCall, fclose, stream); }
size_t fread (void* items, size_t size, size_t count, FILE* stream)
{
	KV_FORWARD (systemCall, fread, items, size, count, stream);
}
size_t fwrite (const void* items, size_t size, size_t count, FILE* stream)
{
	KV_FORWARD (systemCall, fwrite, items, size, count, stream);
}
int fflush (FILE* stream) { KV_FORWARD (systemCall, fflush, stream); }
int fputs (const char* text, FILE* stream) { KV_FORWARD (systemCall, fputs, text, stream); }
int puts (const char* text) { KV_FORWARD (systemCall, puts, text); }
void* mmap (void* address, size_t length, int protection, int flags, int file,
            off_t offset) noexcept
{
	KV_FORWARD (systemCall, mmap, address, length, protection, flags, file, offset);
}
int munmap (void* address, size_t length) noexcept
{
	KV_FORWARD (systemCall, munmap, address, length);
}
int mprotect (void* address, size_t length, int protection) noexcept
{
	KV_FORWARD (systemCall, mprotect, address, length, protection);
}

} // extern "C"

//--- C++ allocation: every form of operator new and delete, aligned, sized and nothrow
void* operator new (size_t size) { return kvrt::allocateOrThrow (size, 0, "operator new"); }
// Aligned and nothrow forms share the names "operator new" and "operator new[]", so the tallies do
// not tell them apart.
void* operator new[] (size_t size) { return kvrt::allocateOrThrow (size, 0, "operator new[]"); }
void* operator new (size_t size, std::align_val_t alignment)
{
	// The align_val_t value becomes the byte alignment that allocate hands to memalign.
	return kvrt::allocateOrThrow (size, static_cast<size_t> (alignment), "operator new");
}
void* operator new[] (size_t size, std::align_val_t alignment)
{
	return kvrt::allocateOrThrow (size, static_cast<size_t> (alignment), "operator new[]");
}
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
	return kvrt::allocate (size, 0, "operator new");
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
	return kvrt::allocate (size, 0, "operator new[]");
}
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return kvrt::allocate (size, static_cast<size_t> (alignment), "operator new");
}
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return kvrt::allocate (size, static_cast<size_t> (alignment), "operator new[]");
}

// Every delete form ignores size and alignment and ends in __libc_free. This matches the
// allocations, since every form of new here allocates through __libc_malloc or __libc_memalign.
void operator delete (void* block) noexcept { kvrt::release (block, "operator delete"); }
void operator delete[] (void* block) noexcept { kvrt::release (block, "operator delete[]"); }
void operator delete (void* block, size_t) noexcept { kvrt::release (block, "operator delete"); }
void operator delete[] (void* block, size_t) noexcept
{
	kvrt::release (block, "operator delete[]");
}
void operator delete (void* block, std::align_val_t) noexcept
{
	kvrt::release (block, "operator delete");
}
void operator delete[] (void* block, std::align_val_t) noexcept
{
	kvrt::release (block, "operator delete[]");
}
void operator delete (void* block, size_t, std::align_val_t) noexcept
{
	kvrt::release (block, "operator delete");
}
void operator delete[] (void* block, size_t, std::align_val_t) noexcept
{
	kvrt::release (block, "operator delete[]");
}
void operator delete (void* block, const std::nothrow_t&) noexcept
{
	kvrt::release (block, "operator delete");
}
void operator delete[] (void* block, const std::nothrow_t&) noexcept
{
	kvrt::release (block, "operator delete[]");
}
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
	kvrt::release (block, "operator delete");
}
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
	kvrt::release (block, "operator delete[]");
}
