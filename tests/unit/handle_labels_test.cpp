// The placement of the response display's handle labels and read-out as plain geometry: the
// order of preference around a lone handle, one label for handles on one spot, no collisions in
// crowds of handles anywhere in the plot, the curve avoided where a near place allows, no label
// for a hidden handle, and the read-out's order of places.
#include "editor/handlelabels.h"

#include "handlelabelchecks.h"

#include <gtest/gtest.h>

#include <random>

namespace kv {
namespace {

using VSTGUI::CPoint;
using VSTGUI::CRect;

const CRect kPlot (30., 9., 791., 400.);
const double kBaseline = (kPlot.top + kPlot.bottom) / 2.;
constexpr double kRadius = HandleLabelGeometry {}.handleRadius;
constexpr double kNameWidth = 24.;

std::vector<LabelledHandle> handlesAt (const std::vector<CPoint>& centres)
{
	std::vector<LabelledHandle> handles;
	for (const CPoint& centre : centres)
		handles.push_back ({centre, kNameWidth});
	return handles;
}

enum class Side
{
	above,
	below,
	right,
	left
};

Side sideOf (const CRect& box, const CPoint& handle)
{
	if (box.bottom <= handle.y - kRadius)
		return Side::above;
	if (box.top >= handle.y + kRadius)
		return Side::below;
	return box.left >= handle.x ? Side::right : Side::left;
}

TEST (HandleLabels, LoneHandleTakesTheFirstFreeSideInOrder)
{
	const CPoint open (400., 150.);
	const struct
	{
		const char* name;
		CPoint handle;            // the handle whose label is looked at, placed last
		std::vector<CPoint> others;  // handles placed before it
		Side side;
		std::vector<CRect> keepOut {};
	} cases[] = {
	    {"in the open above the 0 dB line: above", open, {}, Side::above},
	    {"off whole units above the 0 dB line: above", CPoint (357.37, 121.61), {}, Side::above},
	    {"a cut: below", CPoint (400., kBaseline + 60.), {}, Side::below},
	    {"at the plot's top: below", CPoint (400., kPlot.top + 3.), {}, Side::below},
	    {"a cut at the plot's bottom: above", CPoint (400., kPlot.bottom - 2.), {}, Side::above},
	    {"a neighbour's label above it: below", open, {open + CPoint (-16., 0.)}, Side::below},
	    {"handles just above and below it: beside", open,
	     {open + CPoint (0., -20.), open + CPoint (0., 20.)}, Side::right},
	    {"text written over the plot above it: below", open, {}, Side::below,
	     {CRect (open.x - 50., open.y - 30., open.x + 50., open.y - 10.)}},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE (test.name);
		std::vector<CPoint> centres = test.others;
		centres.push_back (test.handle);
		const auto labels = placeHandleLabels (handlesAt (centres), kPlot, kBaseline, test.keepOut);
		expectLabelsApartAndNear (labels, centres, kPlot, kRadius);
		ASSERT_EQ (labels.size (), centres.size ());
		const CRect& box = labels.back ().box;
		EXPECT_EQ (sideOf (box, test.handle), test.side);
		EXPECT_LE (gapBetween (box, CRect (test.handle.x - kRadius, test.handle.y - kRadius, test.handle.x + kRadius,
		                                   test.handle.y + kRadius)),
		           HandleLabelGeometry {}.clearance)
		    << "right next to the handle";
	}
}

TEST (HandleLabels, HandlesOnOneSpotShareOneLabelNamedLeftToRight)
{
	// Circles that overlap, one at a time, chain into one group; the fourth stands apart.
	const std::vector<CPoint> centres {CPoint (300., 200.), CPoint (290., 203.), CPoint (303., 195.),
	                                   CPoint (330., 200.)};
	std::vector<LabelledHandle> handles = handlesAt (centres);
	handles[1].nameWidth = 18.;
	const auto labels = placeHandleLabels (handles, kPlot, kBaseline);
	expectLabelsApartAndNear (labels, centres, kPlot, kRadius);
	ASSERT_EQ (labels.size (), 2u);
	EXPECT_EQ (labels[0].handles, (std::vector<int> {1, 0, 2}));
	EXPECT_EQ (labels[1].handles, (std::vector<int> {3}));
	const HandleLabel& shared = labels[0];
	ASSERT_EQ (shared.nameLefts.size (), 3u);
	for (size_t name = 0; name < shared.handles.size (); ++name)
	{
		const double end = shared.nameLefts[name] + handles[shared.handles[name]].nameWidth;
		EXPECT_GE (shared.nameLefts[name], shared.box.left);
		EXPECT_LE (end, shared.box.right);
		if (name + 1 < shared.handles.size ())
			EXPECT_LT (end, shared.nameLefts[name + 1]) << "names stand apart";
	}
}

TEST (HandleLabels, CrowdsAnywhereInThePlotKeepEveryLabelFree)
{
	std::mt19937 random (24);
	std::uniform_real_distribution<double> x (kPlot.left, kPlot.right);
	std::uniform_real_distribution<double> y (kPlot.top, kPlot.bottom);
	std::uniform_real_distribution<double> near (-30., 30.);
	std::uniform_real_distribution<double> width (14., 30.);
	std::uniform_int_distribution<int> pick (0, 5);
	for (int trial = 0; trial < 400; ++trial)
	{
		// Six handles: some spread over the plot, some crowding one spot, some on another's.
		std::vector<LabelledHandle> handles;
		const CPoint spot (x (random), y (random));
		for (int handle = 0; handle < 6; ++handle)
		{
			CPoint centre;
			switch (trial % 3 == 0 ? 0 : pick (random) % 3)
			{
				case 0: centre = CPoint (x (random), y (random)); break;
				case 1: centre = spot + CPoint (near (random), near (random)); break;
				default: centre = handle > 0 ? handles[pick (random) % handle].centre : spot; break;
			}
			centre.x = std::clamp (centre.x, kPlot.left, kPlot.right);
			centre.y = std::clamp (centre.y, kPlot.top, kPlot.bottom);
			handles.push_back ({centre, width (random)});
		}
		std::vector<CPoint> centres;
		for (const LabelledHandle& handle : handles)
			centres.push_back (handle.centre);
		SCOPED_TRACE ("trial " + std::to_string (trial));
		expectLabelsApartAndNear (placeHandleLabels (handles, kPlot, kBaseline), centres, kPlot, kRadius);
		if (HasFailure ())
			break;
	}
}

TEST (HandleLabels, KeepOffTheCurveNearbyAndNameNoHiddenHandle)
{
	const CPoint handle (400., 200.);
	// A boost's name goes above it; a curve along that row sends it below.
	const std::vector<CPoint> flatAbove {{kPlot.left, handle.y - 14.}, {kPlot.right, handle.y - 14.}};
	const auto offTheCurve = placeHandleLabels (handlesAt ({handle}), kPlot, kPlot.bottom, {}, {}, flatAbove);
	ASSERT_EQ (offTheCurve.size (), 1u);
	EXPECT_EQ (sideOf (offTheCurve[0].box, handle), Side::below);
	EXPECT_FALSE (curveCrosses (offTheCurve[0].box, flatAbove));
	// A curve wherever a near place could be: the name stays by its handle, over the curve.
	std::vector<CPoint> zigzag;
	for (double x = kPlot.left; x <= kPlot.right; x += 2.)
		zigzag.emplace_back (x, int (x / 2.) % 2 ? kPlot.top : kPlot.bottom);
	const auto crossed = placeHandleLabels (handlesAt ({handle}), kPlot, kPlot.bottom, {}, {}, zigzag);
	EXPECT_EQ (sideOf (crossed[0].box, handle), Side::above);

	// A hidden handle has no label but still keeps the others' off it.
	std::vector<LabelledHandle> handles = handlesAt ({handle, {handle.x, handle.y - 2. * kRadius - 4.}});
	handles[1].named = false;
	const auto labels = placeHandleLabels (handles, kPlot, kPlot.bottom);
	ASSERT_EQ (labels.size (), 1u);
	EXPECT_EQ (labels[0].handles, std::vector<int> {0});
	const CRect hidden = CRect (handles[1].centre, CPoint ()).extend (kRadius, kRadius);
	EXPECT_FALSE (labels[0].box.rectOverlap (hidden));
}

TEST (HandleLabels, ReadoutTakesTheFirstClearPlaceBesideItsHandle)
{
	const CPoint handle (400., 200.);
	const CPoint size (80., 18.);
	constexpr double kGap = 15.;
	const CRect rightAbove (handle.x + kGap, handle.y - kGap / 2. - size.y, handle.x + kGap + size.x, handle.y - kGap / 2.);
	const CRect leftAbove (CRect (rightAbove).offset (-2. * kGap - size.x, 0.));
	const CRect rightBelow (CRect (rightAbove).offset (0., kGap + size.y));
	const std::vector<CPoint> noCurve;
	const std::vector<CPoint> alongAbove {{kPlot.left, rightAbove.top + 5.}, {kPlot.right, rightAbove.top + 5.}};
	struct Case
	{
		const char* name;
		std::vector<CRect> obstacles;
		const std::vector<CPoint>& curve;
		CRect expected;
	};
	const Case cases[] = {
	    {"free", {}, noCurve, rightAbove},
	    {"something right above", {rightAbove}, noCurve, leftAbove},
	    {"the curve along both upper places", {}, alongAbove, rightBelow},
	    {"the curve everywhere near and an obstacle right above", {rightAbove}, alongAbove, rightBelow},
	};
	for (const Case& test : cases)
		EXPECT_EQ (placeReadout (handle, size, kGap, kPlot, test.obstacles, test.curve), test.expected) << test.name;
	// At the plot's top right corner it moves inside the plot.
	const CRect corner = placeReadout (CPoint (kPlot.right, kPlot.top), size, kGap, kPlot, {}, noCurve);
	EXPECT_TRUE (corner.left >= kPlot.left && corner.right <= kPlot.right && corner.top >= kPlot.top && corner.bottom <= kPlot.bottom);
}

} // namespace
} // namespace kv
