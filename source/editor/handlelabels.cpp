#include "editor/handlelabels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kv {

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

/** Space between a label's edge and its first and last name. */
constexpr double kPadding = 2.0;
/** How many rows above and below its group a label may move to find a free place. */
constexpr int kSearchRows = 4;
/** How many rows from its group a label may move to keep off the curve. */
constexpr int kCurveRows = 2;

struct Candidate
{
	CRect box;
	double gap;             // between the box and its group's handles
	double centreDistance;  // between the box's centre and the group's
	int preference;         // the order the candidates were made in
};

/** Single linkage: a handle whose circle overlaps any handle of a group joins it. */
std::vector<std::vector<int>> groupsOnOneSpot (const std::vector<LabelledHandle>& handles, double radius)
{
	std::vector<int> root (handles.size ());
	std::iota (root.begin (), root.end (), 0);
	auto find = [&root] (int handle) {
		while (root[handle] != handle)
			handle = root[handle] = root[root[handle]];
		return handle;
	};
	for (size_t a = 0; a < handles.size (); ++a)
		for (size_t b = a + 1; b < handles.size (); ++b)
		{
			const CPoint delta = handles[a].centre - handles[b].centre;
			if (std::hypot (delta.x, delta.y) < 2.0 * radius)
			{
				const int low = std::min (find (int (a)), find (int (b)));
				root[find (int (a))] = root[find (int (b))] = low;
			}
		}
	// Each group under its smallest index, so groups come in the order of their first handle.
	std::vector<std::vector<int>> groups;
	std::vector<int> groupOfRoot (handles.size (), -1);
	for (int handle = 0; handle < int (handles.size ()); ++handle)
	{
		int& group = groupOfRoot[find (handle)];
		if (group < 0)
		{
			group = int (groups.size ());
			groups.emplace_back ();
		}
		groups[group].push_back (handle);
	}
	// Names left to right as their handles stand, to the unit: handles at one spot keep their order.
	for (auto& group : groups)
		std::stable_sort (group.begin (), group.end (), [&handles] (int a, int b) {
			return std::round (handles[a].centre.x) < std::round (handles[b].centre.x);
		});
	return groups;
}

CRect handleSquare (const LabelledHandle& handle, double radius)
{
	return CRect (handle.centre.x - radius, handle.centre.y - radius, handle.centre.x + radius,
	              handle.centre.y + radius);
}

/** Moves the box inside the plot where it fits. */
CRect clampedInto (CRect box, const CRect& plot)
{
	if (box.getWidth () <= plot.getWidth ())
		box.offset (std::max (plot.left - box.left, 0.0) + std::min (plot.right - box.right, 0.0), 0.0);
	if (box.getHeight () <= plot.getHeight ())
		box.offset (0.0, std::max (plot.top - box.top, 0.0) + std::min (plot.bottom - box.bottom, 0.0));
	return box;
}

double gapBetween (const CRect& a, const CRect& b)
{
	const double dx = std::max ({a.left - b.right, b.left - a.right, 0.0});
	const double dy = std::max ({a.top - b.bottom, b.top - a.bottom, 0.0});
	return std::hypot (dx, dy);
}

/** The places a label of the size may take around its group, nearest first; among equally near
    ones centred above or below first (the side away from the baseline before the other), then
    beside. */
std::vector<Candidate> candidatesAround (const CRect& group, double width, double baselineY, const CRect& plot,
                                         const HandleLabelGeometry& geometry)
{
	const double height = geometry.labelHeight;
	const double clearance = geometry.clearance;
	const CPoint centre = group.getCenter ();
	const CRect above (centre.x - width / 2.0, group.top - clearance - height, centre.x + width / 2.0,
	                   group.top - clearance);
	const CRect below (above.left, group.bottom + clearance, above.right, group.bottom + clearance + height);
	const CRect right (group.right + clearance, centre.y - height / 2.0, group.right + clearance + width,
	                   centre.y + height / 2.0);
	const CRect left (group.left - clearance - width, right.top, group.left - clearance, right.bottom);
	const bool cut = centre.y > baselineY;
	std::vector<CRect> boxes {cut ? below : above, cut ? above : below, right, left};

	// Further out: a grid of places around the group, a row apart vertically and half a row
	// apart horizontally, as far as a few rows beyond the group on every side.
	const double rowStep = height + clearance;
	const double columnStep = height / 2.0;
	const int columns = int (std::ceil ((group.getWidth () / 2.0 + width + kSearchRows * rowStep) / columnStep));
	for (int row = -kSearchRows - 1; row <= kSearchRows + 1; ++row)
		for (int column = -columns; column <= columns; ++column)
		{
			CRect box (above);
			box.offset (column * columnStep, centre.y - height / 2.0 - above.top + row * rowStep);
			boxes.push_back (box);
		}

	// Distances to a 64th of a unit, so that places equally near by construction tie whatever
	// the rounding of the positions, and the order of preference decides.
	auto quantised = [] (double distance) { return std::round (distance * 64.0) / 64.0; };
	std::vector<Candidate> candidates;
	for (const CRect& box : boxes)
	{
		const CRect placed = clampedInto (box, plot);
		candidates.push_back ({placed, quantised (gapBetween (placed, group)),
		                       quantised (std::hypot (placed.getCenter ().x - centre.x, placed.getCenter ().y - centre.y)),
		                       int (candidates.size ())});
	}
	std::sort (candidates.begin (), candidates.end (), [] (const Candidate& a, const Candidate& b) {
		if (a.gap != b.gap)
			return a.gap < b.gap;
		if (a.centreDistance != b.centreDistance)
			return a.centreDistance < b.centreDistance;
		return a.preference < b.preference;
	});
	return candidates;
}

bool insidePlot (const CRect& box, const CRect& plot)
{
	return box.left >= plot.left && box.right <= plot.right && box.top >= plot.top && box.bottom <= plot.bottom;
}

bool overlapsAny (const CRect& box, const std::vector<CRect>& areas)
{
	return std::any_of (areas.begin (), areas.end (), [&box] (const CRect& area) { return area.rectOverlap (box); });
}

} // namespace

bool curveCrosses (const CRect& box, const std::vector<CPoint>& curve)
{
	for (size_t i = 1; i < curve.size (); ++i)
	{
		const CPoint& a = curve[i - 1];
		const CPoint& b = curve[i];
		if (b.x <= box.left || a.x >= box.right)
			continue;
		// The segment's part within the box's columns, by linear interpolation.
		auto yAt = [&] (double x) { return b.x == a.x ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x); };
		const double from = yAt (std::max (a.x, box.left));
		const double to = yAt (std::min (b.x, box.right));
		if (std::max (from, to) > box.top && std::min (from, to) < box.bottom)
			return true;
	}
	return false;
}

CRect placeReadout (const CPoint& handle, const CPoint& size, double gap, const CRect& plot,
                    const std::vector<CRect>& obstacles, const std::vector<CPoint>& curve)
{
	const double rightLeft = handle.x + gap;
	const double leftLeft = handle.x - gap - size.x;
	const double aboveTop = handle.y - gap / 2.0 - size.y;
	const double belowTop = handle.y + gap / 2.0;
	// Further from the handle, row by row, where something stands beside it.
	std::vector<CRect> places;
	for (int row = 0; row <= kSearchRows; ++row)
		for (const double top : {aboveTop - row * size.y, belowTop + row * size.y})
			for (const double left : {rightLeft, leftLeft})
				places.push_back (clampedInto (CRect (CPoint (left, top), size), plot));
	// Off the curve only within a row of the handle: a read-out further out to spare the curve
	// would stand apart from what it describes.
	const size_t nearPlaces = 8;
	for (size_t i = 0; i < nearPlaces; ++i)
		if (!overlapsAny (places[i], obstacles) && !curveCrosses (places[i], curve))
			return places[i];
	for (const CRect& place : places)
		if (!overlapsAny (place, obstacles))
			return place;
	return places.front ();
}

std::vector<HandleLabel> placeHandleLabels (const std::vector<LabelledHandle>& handles, const CRect& plot,
                                            double baselineY, const std::vector<CRect>& keepOut,
                                            const HandleLabelGeometry& geometry, const std::vector<CPoint>& curve)
{
	const double radius = geometry.handleRadius;
	std::vector<CRect> obstacles;
	for (const CRect& area : keepOut)
		obstacles.push_back (CRect (area).extend (geometry.clearance, geometry.clearance));
	for (const LabelledHandle& handle : handles)
		obstacles.push_back (handleSquare (handle, radius).extend (geometry.clearance, geometry.clearance));

	std::vector<HandleLabel> labels;
	for (const std::vector<int>& pile : groupsOnOneSpot (handles, radius))
	{
		CRect area;
		std::vector<int> group;
		double width = 2.0 * kPadding - geometry.nameGap;
		for (int handle : pile)
		{
			area.unite (handleSquare (handles[handle], radius));
			if (!handles[handle].named)
				continue;
			group.push_back (handle);
			width += handles[handle].nameWidth + geometry.nameGap;
		}
		if (group.empty ())
			continue;
		const std::vector<Candidate> candidates = candidatesAround (area, width, baselineY, plot, geometry);
		auto isFree = [&] (const Candidate& candidate) {
			return insidePlot (candidate.box, plot) && !overlapsAny (candidate.box, obstacles);
		};
		const double curveReach = kCurveRows * (geometry.labelHeight + geometry.clearance);
		auto isFreeOffTheCurve = [&] (const Candidate& candidate) {
			return candidate.gap <= curveReach && isFree (candidate) && !curveCrosses (candidate.box, curve);
		};
		auto chosen = std::find_if (candidates.begin (), candidates.end (), isFreeOffTheCurve);
		if (chosen == candidates.end ())
			chosen = std::find_if (candidates.begin (), candidates.end (), isFree);
		HandleLabel label;
		label.handles = group;
		label.box = chosen != candidates.end () ? chosen->box : candidates.front ().box;
		double nameLeft = label.box.left + kPadding;
		for (int handle : group)
		{
			label.nameLefts.push_back (nameLeft);
			nameLeft += handles[handle].nameWidth + geometry.nameGap;
		}
		obstacles.push_back (CRect (label.box).extend (geometry.clearance, geometry.clearance));
		labels.push_back (std::move (label));
	}
	return labels;
}

} // namespace kv
