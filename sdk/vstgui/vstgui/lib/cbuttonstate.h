// Mouse buttons and keyboard modifiers of one event.
#pragma once

#include <cstdint>

namespace VSTGUI {

// Each flag has its own bit, starting at 1 << 1, so the value 1 is never used.
enum CButton : int32_t
{
	kLButton = 1 << 1,
	kMButton = 1 << 2,
	kRButton = 1 << 3,
	kShift = 1 << 4,
	kControl = 1 << 5,
	kAlt = 1 << 6,
	kApple = 1 << 7,
	kButton4 = 1 << 8,
	kButton5 = 1 << 9,
	kDoubleClick = 1 << 10,
};

struct CButtonState
{
	CButtonState (int32_t state = 0) : state (state) {}

	// Masks out the modifiers and the double-click bit: kLButton | kShift (2 | 16 = 18) gives 2.
	int32_t getButtonState () const { return state & (kLButton | kMButton | kRButton | kButton4 | kButton5); }
	// For the same 18 this gives 16.
	int32_t getModifierState () const { return state & (kShift | kControl | kAlt | kApple); }
	bool isLeftButton () const { return (state & kLButton) != 0; }
	bool isRightButton () const { return (state & kRButton) != 0; }
	bool isDoubleClick () const { return (state & kDoubleClick) != 0; }
	// True when any of the given flags is set, not all of them.
	bool operator() (int32_t flags) const { return (state & flags) != 0; }
	// Compares the whole word, so a set double-click or modifier bit makes two states unequal.
	bool operator== (int32_t other) const { return state == other; }
	bool operator!= (int32_t other) const { return state != other; }
	CButtonState& operator|= (int32_t flags)
	{
		state |= flags;
		return *this;
	}
	operator int32_t () const { return state; }

	int32_t state;
};

} // namespace VSTGUI
