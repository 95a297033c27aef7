// The Windows watch on this program's own import table: each stub must hand the arguments
// (general and floating-point registers, the stack, variable arguments) and the result through
// unchanged, and count a call only when the calling thread is armed, in the kind that the
// table of imports gives the function.
#include "importwatch.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// The C runtime's own name, which strict standard mode does not declare.
extern "C" double _hypot (double x, double y);

namespace {

using kvrt::Category;

struct Counts
{
	unsigned long categories[kvrt::kCategoryCount] = {};
	unsigned long function = 0;
};

Counts countsOf (const char* function)
{
	Counts counts;
	for (int i = 0; i < kvrt::kCategoryCount; ++i)
		counts.categories[i] = kvrt::violationCount (static_cast<Category> (i));
	counts.function = kvrt::armedCalls (function);
	return counts;
}

struct Case
{
	const char* what;
	const char* function;
	/** The category its calls count in; none for an allowed function. */
	std::optional<Category> category;
	unsigned long calls;
	/** Calls the import; true when the result is right. */
	std::function<bool ()> call;
};

/** Runs a case armed and checks its result and what the watch counted. */
bool runArmed (const Case& test)
{
	const Counts before = countsOf (test.function);
	kvrt::setArmed (true);
	const bool right = test.call ();
	kvrt::setArmed (false);
	const Counts after = countsOf (test.function);
	bool counted = after.function == before.function + test.calls;
	for (int i = 0; i < kvrt::kCategoryCount; ++i)
	{
		const bool inCategory = test.category && static_cast<int> (*test.category) == i;
		counted = counted && after.categories[i] == before.categories[i] + (inCategory ? test.calls : 0);
	}
	std::printf ("%-4s %s%s%s\n", right && counted ? "ok" : "FAIL", test.what,
	             right ? "" : " (wrong result)", counted ? "" : " (counted wrongly)");
	return right && counted;
}

/** Another thread's calls while this one is armed count for nothing. */
bool otherThreadUncounted ()
{
	std::atomic<int> stage {0};
	std::thread other ([&stage] {
		while (stage.load () != 1)
			;
		std::free (std::malloc (16));
		stage.store (2);
	});
	const Counts before = countsOf ("malloc");
	kvrt::setArmed (true);
	stage.store (1);
	while (stage.load () != 2)
		;
	kvrt::setArmed (false);
	other.join ();
	const Counts after = countsOf ("malloc");
	const bool uncounted = after.function == before.function &&
	                       std::memcmp (after.categories, before.categories, sizeof after.categories) == 0;
	std::printf ("%-4s another thread's malloc while this one is armed\n", uncounted ? "ok" : "FAIL");
	return uncounted;
}

void anchor ()
{
}

} // namespace

int main ()
{
	volatile double half = 0.5;
	const double tanOfHalf = std::tan (half);
	std::string error;
	if (!kvrt::watchModule (reinterpret_cast<const void*> (&anchor), error))
	{
		std::fprintf (stderr, "error: %s\n", error.c_str ());
		return 1;
	}

	const Case cases[] = {
	    {"MultiByteToWideChar: six arguments, two on the stack", "MultiByteToWideChar",
	     Category::systemCall, 1,
	     [] {
		     wchar_t wide[16] = {};
		     const int length = MultiByteToWideChar (CP_UTF8, 0, "h\xC3\xA9llo", -1, wide, 16);
		     return length == 6 && std::wcscmp (wide, L"h\u00E9llo") == 0;
	     }},
	    {"_snprintf: variable arguments, doubles among them, on the stack", "_snprintf",
	     Category::systemCall, 1,
	     [] {
		     char text[64] = {};
		     _snprintf (text, sizeof text - 1, "%d %.3f %s %.2f %d %d", 1, 2.5, "x", -3.25, 7, 8);
		     return std::strcmp (text, "1 2.500 x -3.25 7 8") == 0;
	     }},
	    {"tan: a double in and out (allowed)", "tan", std::nullopt, 1,
	     [&half, tanOfHalf] { return std::tan (half) == tanOfHalf; }},
	    {"_hypot: two doubles (allowed)", "_hypot", std::nullopt, 1,
	     [] {
		     volatile double three = 3.0;
		     return _hypot (three, 4.0) == 5.0;
	     }},
	    {"malloc", "malloc", Category::allocation, 1,
	     [] {
		     void* block = std::malloc (64);
		     kvrt::setArmed (false);
		     std::free (block);
		     kvrt::setArmed (true);
		     return block != nullptr;
	     }},
	    {"CreateEventA", "CreateEventA", Category::lock, 1,
	     [] {
		     HANDLE event = CreateEventA (nullptr, TRUE, FALSE, nullptr);
		     kvrt::setArmed (false);
		     CloseHandle (event);
		     kvrt::setArmed (true);
		     return event != nullptr;
	     }},
	    {"Sleep", "Sleep", Category::wait, 1,
	     [] {
		     Sleep (0);
		     return true;
	     }},
	};
	bool passed = true;
	for (const Case& test : cases)
		passed = runArmed (test) && passed;
	passed = otherThreadUncounted () && passed;
	return passed ? 0 : 1;
}
