// An axis-aligned rectangle given by its left, top, right and bottom edges.
#pragma once

#include "vstgui/lib/cpoint.h"

#include <algorithm>

namespace VSTGUI {

struct CRect
{
	// The edges are kept exactly as given; nothing keeps right at or past left, and isEmpty
	// reports a rectangle where it is not.
	CRect (CCoord left = 0., CCoord top = 0., CCoord right = 0., CCoord bottom = 0.)
	: left (left), top (top), right (right), bottom (bottom)
	{
	}
	// The second point is a width and a height, not a corner: origin (10, 20) with size (5, 5)
	// gives right 15 and bottom 25.
	CRect (const CPoint& origin, const CPoint& size)
	: left (origin.x), top (origin.y), right (origin.x + size.x), bottom (origin.y + size.y)
	{
	}

	CCoord getWidth () const { return right - left; }
	CCoord getHeight () const { return bottom - top; }
	CPoint getTopLeft () const { return {left, top}; }
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	CPoint getCenter () const { return {(left + right) / 2., (top + bottom) / 2.}; }
	// A rectangle with zero width or height, or with flipped edges, counts as empty.
	bool isEmpty () const { return right <= left || bottom <= top; }

	CRect& setWidth (CCoord width)
	{
		right = left + width;
		return *this;
	}
	CRect& setHeight (CCoord height)
	{
		bottom = top + height;
		return *this;
	}
	CRect& setSize (const CPoint& size)
	{
		setWidth (size.x);
		return setHeight (size.y);
	}
	CRect& moveTo (const CPoint& origin)
	{
		// Keeps the size and moves the top-left corner to origin.
		return offset (origin.x - left, origin.y - top);
	}
	CRect& offset (CCoord dx, CCoord dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
		return *this;
	}
	CRect& offset (const CPoint& delta) { return offset (delta.x, delta.y); }
	// Positive values shrink every side: inset(2, 1) on 0,0,10,10 gives 2,1,8,9. extend passes
	// negated values here to grow the rectangle.
	CRect& inset (CCoord dx, CCoord dy)
	{
		left += dx;
		right -= dx;
		top += dy;
		bottom -= dy;
		return *this;
	}
	CRect& extend (CCoord dx, CCoord dy) { return inset (-dx, -dy); }

	bool pointInside (const CPoint& p) const
	{
		// The left and top edges count as inside and the right and bottom edges as outside, so
		// rectangles that touch share no point.
		return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
	}
	bool rectOverlap (const CRect& other) const
	{
		return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
	}
	/** Shrinks this rectangle to its overlap with the other one (empty when they do not meet). */
	CRect& bound (const CRect& other)
	{
		left = std::max (left, other.left);
		top = std::max (top, other.top);
		// Clamping to left keeps a disjoint result zero-wide rather than flipped: 0..10 bounded by
		// 20..30 gives left 20 and right 20.
		right = std::max (left, std::min (right, other.right));
		bottom = std::max (top, std::min (bottom, other.bottom));
		return *this;
	}
	/** Grows this rectangle to cover the other one too; an empty rectangle takes the other's place. */
	CRect& unite (const CRect& other)
	{
		if (other.isEmpty ())
			return *this;
		if (isEmpty ())
			return *this = other;
		left = std::min (left, other.left);
		top = std::min (top, other.top);
		right = std::max (right, other.right);
		bottom = std::max (bottom, other.bottom);
		return *this;
	}
	bool operator== (const CRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	bool operator!= (const CRect& o) const { return !(*this == o); }

	CCoord left;
	CCoord top;
	CCoord right;
	CCoord bottom;
};

} // namespace VSTGUI
