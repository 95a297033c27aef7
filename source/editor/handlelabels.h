// Where the names of the response display's handles and the read-out go: handles on one spot
// share one label, and no label covers another label, a handle, the read-out or the plot's edge,
// nor, where a place nearby allows, the curve. Plain geometry: the caller measures the texts and
// draws the result.
#pragma once

#include "vstgui/lib/crect.h"

#include <vector>

namespace kv {

struct LabelledHandle
{
	VSTGUI::CPoint centre;
	/** The width of the handle's name as drawn. */
	double nameWidth = 0.0;
	/** False for a handle out of sight (under a panel over the plot): it keeps its place as an
	    obstacle but has no label, which would stand far from anything the user sees. */
	bool named = true;
};

struct HandleLabel
{
	/** The handles it names (indices into the input), in the order the names stand: left to
	    right as the handles do. */
	std::vector<int> handles;
	VSTGUI::CRect box;
	/** Where each name starts, in the order of handles. */
	std::vector<double> nameLefts;
};

struct HandleLabelGeometry
{
	double handleRadius = 7.0;
	double labelHeight = 14.0;
	/** Space between two names in one label. */
	double nameGap = 5.0;
	/** Space kept between a label and anything else. */
	double clearance = 1.0;
};

/** Handles whose circles overlap form a group with one label. Each label takes the free place
    nearest its group: directly above or below it first (first on the side away from baselineY,
    so a cut's name hangs below it), then beside it, then further out. Labels are placed group
    by group in the order of their first handle, so the same input always gives the same
    picture. Labels stay out of the keep-out areas too, and off the curve (points left to right)
    where a free place within two rows of the group is off it. A label that finds no free place
    within a few rows takes its first choice. */
std::vector<HandleLabel> placeHandleLabels (const std::vector<LabelledHandle>& handles, const VSTGUI::CRect& plot,
                                            double baselineY, const std::vector<VSTGUI::CRect>& keepOut = {},
                                            const HandleLabelGeometry& geometry = {},
                                            const std::vector<VSTGUI::CPoint>& curve = {});

/** Whether the polyline (points left to right) passes through the box. */
bool curveCrosses (const VSTGUI::CRect& box, const std::vector<VSTGUI::CPoint>& curve);

/** Where a read-out of the size stands beside the handle, `gap` from its centre: to the right
    and above it, else left and above, right and below, left and below, then the same a row
    further out each time, for a few rows, each moved inside the plot; the first within a row
    of the handle clear of the obstacles and the curve, else the first clear of the obstacles,
    else the first. */
VSTGUI::CRect placeReadout (const VSTGUI::CPoint& handle, const VSTGUI::CPoint& size, double gap,
                            const VSTGUI::CRect& plot, const std::vector<VSTGUI::CRect>& obstacles,
                            const std::vector<VSTGUI::CPoint>& curve);

} // namespace kv
