// The real-time check's watch over what an armed thread calls. On Linux an interposer library
// takes the place of the C library's and the C++ runtime's entry points (interposer.cpp); on
// Windows counting stubs take the place of the plug-in module's imports (importwatch.cpp). Both
// count only what a thread does while it is armed.
#pragma once

#include <string>

namespace kvrt {

enum class Category
{
	allocation,
	lock,
	wait,
	systemCall
};
constexpr int kCategoryCount = 4;

inline const char* categoryName (Category category)
{
	switch (category)
	{
		case Category::allocation: return "allocation";
		case Category::lock: return "lock";
		case Category::wait: return "wait";
		case Category::systemCall: return "system call";
	}
	return "";
}

/** Starts watching the calls of the plug-in module that contains addressInModule. The Linux
    interposer watches every module from start-up; the Windows watch replaces the module's
    imports, and fails when it cannot. */
bool watchModule (const void* addressInModule, std::string& error);

/** The calls counted in a category so far. */
unsigned long violationCount (Category category);

/** One line per category with its count and the first call counted; the Windows watch then
    names every import an armed thread called, with its count and the first caller. */
void printViolations ();

#if defined(_WIN32)
/** Arms or disarms the calling thread: the one thread whose calls count. */
void setArmed (bool armed);
#else
/** Set by a thread around the code that must not allocate, lock, wait or make system calls.
    Initial-exec: reading it is a load relative to the thread pointer, never a call into the
    dynamic loader, which could allocate and so come back into the interposer. */
extern __thread bool armed __attribute__ ((tls_model ("initial-exec")));

/** Inline, so that disarming is a store, not a call through the lazily bound procedure table
    while the thread is still armed. */
inline void setArmed (bool on)
{
	armed = on;
}
#endif

} // namespace kvrt
