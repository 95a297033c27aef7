// Forward declarations and the basic scalar types shared by every toolkit header.
#pragma once

#include <cstdint>

namespace VSTGUI {

using CCoord = double;
using UTF8StringPtr = const char*;

struct CPoint;
struct CRect;
struct CColor;
struct CButtonState;
class CView;
class CViewContainer;
class CFrame;
class CControl;
class CKnob;
class COnOffButton;
class CTextLabel;
class CParamDisplay;
class CBitmap;
class CFontDesc;
class CDrawContext;
class COptionMenu;
class IControlListener;
class IController;
class IViewListener;
class IUIDescription;
class UIAttributes;
class UIDescription;
class VST3Editor;

} // namespace VSTGUI
