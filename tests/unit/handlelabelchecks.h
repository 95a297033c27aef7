// What every placement of handle labels must give: each handle named once, no label over
// another label, a handle or the plot's edge, and each label close to the handles it names.
#pragma once

#include "editor/handlelabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv {

/** How far a label may stand from the handles it names: three rows of labels. */
constexpr double kLabelReach = 3.0 * 15.0;

inline double gapBetween (const VSTGUI::CRect& a, const VSTGUI::CRect& b)
{
	const double dx = std::max ({a.left - b.right, b.left - a.right, 0.0});
	const double dy = std::max ({a.top - b.bottom, b.top - a.bottom, 0.0});
	return std::hypot (dx, dy);
}

inline void expectLabelsApartAndNear (const std::vector<HandleLabel>& labels, const std::vector<VSTGUI::CPoint>& centres,
                                      const VSTGUI::CRect& plot, double radius)
{
	auto square = [&] (int handle) {
		const VSTGUI::CPoint& c = centres[handle];
		return VSTGUI::CRect (c.x - radius, c.y - radius, c.x + radius, c.y + radius);
	};
	std::vector<int> named (centres.size (), 0);
	for (size_t i = 0; i < labels.size (); ++i)
	{
		const VSTGUI::CRect& box = labels[i].box;
		const std::string which = "label " + std::to_string (i);
		EXPECT_TRUE (box.left >= plot.left && box.right <= plot.right && box.top >= plot.top && box.bottom <= plot.bottom)
		    << which << " leaves the plot";
		for (size_t other = i + 1; other < labels.size (); ++other)
			EXPECT_FALSE (box.rectOverlap (labels[other].box)) << which << " overlaps label " << other;
		for (int handle = 0; handle < int (centres.size ()); ++handle)
			EXPECT_FALSE (box.rectOverlap (square (handle))) << which << " covers handle " << handle;
		double nearest = 1e9;
		for (int handle : labels[i].handles)
		{
			++named[handle];
			nearest = std::min (nearest, gapBetween (box, square (handle)));
		}
		EXPECT_LE (nearest, kLabelReach) << which << " stands far from its handles";
	}
	for (size_t handle = 0; handle < centres.size (); ++handle)
		EXPECT_EQ (named[handle], 1) << "handle " << handle << " is named " << named[handle] << " times";
}

} // namespace kv
