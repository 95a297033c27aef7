// The real-time interposer: a library that takes the place of the C library's and the C++
// runtime's allocation, locking, waiting and system-call entry points, counts the calls that
// armed threads make and passes every call on to the definition it hides.
#pragma once

namespace kvrt {

/** Set by a thread around the code that must not allocate, lock, wait or make system calls.
    Initial-exec: reading it is a load relative to the thread pointer, never a call into the
    dynamic loader, which could allocate and so come back into the interposer. */
extern __thread bool armed __attribute__ ((tls_model ("initial-exec")));

enum class Category
{
	allocation,
	lock,
	wait,
	systemCall
};
constexpr int kCategoryCount = 4;

/** The calls counted in a category so far. */
unsigned long violationCount (Category category);
/** The function of the first call counted in a category; empty when there was none. */
const char* firstViolation (Category category);

} // namespace kvrt
