// The view classes a description can name, and how each takes its attributes.
#pragma once

#include "vstgui/lib/vstguifwd.h"

#include <string>

namespace VSTGUI {

/** Origins and sizes beyond this many pixels are malformed and skipped. */
constexpr CCoord kMaxViewExtent = 8192.;

/** A new view of the named class ("CViewContainer", "CKnob", ...), or null for an unknown one. */
CView* createViewOfClass (const std::string& className);
/** Applies the attributes that the view's classes understand; missing or malformed values leave
    the view's defaults. "control-tag" and "sub-controller" are the builder's business. */
void applyViewAttributes (CView& view, const UIAttributes& attributes, const IUIDescription& description);

} // namespace VSTGUI
