// Where the names of the response display's handles go: handles on one spot share one label,
// and no label covers another label, a handle or the plot's edge. Plain geometry: the caller
// measures the names and draws the result.
#pragma once

#include "vstgui/lib/crect.h"

#include <vector>

namespace kv {

struct LabelledHandle
{
	VSTGUI::CPoint centre;
	/** The width of the handle's name as drawn. */
	double nameWidth = 0.0;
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
    picture. Labels stay out of the keep-out areas too. A label that finds no free place within
    a few rows takes its first choice. */
std::vector<HandleLabel> placeHandleLabels (const std::vector<LabelledHandle>& handles, const VSTGUI::CRect& plot,
                                            double baselineY, const std::vector<VSTGUI::CRect>& keepOut = {},
                                            const HandleLabelGeometry& geometry = {});

} // namespace kv
