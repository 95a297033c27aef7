// A point in view coordinates.
#pragma once

#include "vstgui/lib/vstguifwd.h"

namespace VSTGUI {

struct CPoint
{
	CPoint (CCoord x = 0., CCoord y = 0.) : x (x), y (y) {}

	// Moves the point in place and returns it so calls can be chained; += and -= both go through
	// it.
	CPoint& offset (CCoord dx, CCoord dy)
	{
		x += dx;
		y += dy;
		return *this;
	}
	CPoint operator+ (const CPoint& other) const { return {x + other.x, y + other.y}; }
	CPoint operator- (const CPoint& other) const { return {x - other.x, y - other.y}; }
	CPoint& operator+= (const CPoint& other) { return offset (other.x, other.y); }
	CPoint& operator-= (const CPoint& other) { return offset (-other.x, -other.y); }
	// The comparison is exact floating-point equality, so points that differ by any rounding step
	// are unequal.
	bool operator== (const CPoint& other) const { return x == other.x && y == other.y; }
	bool operator!= (const CPoint& other) const { return !(*this == other); }

	CCoord x;
	CCoord y;
};

} // namespace VSTGUI
