#include "vstgui/lib/platform/win32/win32frame.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/win32/win32windowclass.h"
#include "vstgui/lib/platform/win32/win32workarea.h"

#include <windowsx.h>

#include <algorithm>

namespace VSTGUI {
namespace Win32 {
namespace {

constexpr UINT_PTR kRedrawTimer = 1;
// About sixty redraws a second at most; the timer only renders what changed.
constexpr UINT kRedrawIntervalMs = 16;

// Modifier keys of a mouse message: Shift and Ctrl come with it, Alt only from the keyboard.
int32_t modifiersOf (WPARAM wParam)
{
	int32_t flags = 0;
	if (wParam & MK_SHIFT)
		flags |= kShift;
	if (wParam & MK_CONTROL)
		flags |= kControl;
	if (GetKeyState (VK_MENU) < 0)
		flags |= kAlt;
	return flags;
}

int32_t buttonsOf (WPARAM wParam)
{
	int32_t flags = 0;
	if (wParam & MK_LBUTTON)
		flags |= kLButton;
	if (wParam & MK_MBUTTON)
		flags |= kMButton;
	if (wParam & MK_RBUTTON)
		flags |= kRButton;
	return flags;
}

uint8_t keyModifiers ()
{
	uint8_t flags = 0;
	if (GetKeyState (VK_SHIFT) < 0)
		flags |= MODIFIER_SHIFT;
	if (GetKeyState (VK_CONTROL) < 0)
		flags |= MODIFIER_CONTROL;
	if (GetKeyState (VK_MENU) < 0)
		flags |= MODIFIER_ALTERNATE;
	return flags;
}

// The keys without a character; the others arrive as WM_CHAR.
uint8_t virtualKeyOf (WPARAM key)
{
	switch (key)
	{
		case VK_BACK: return VKEY_BACK;
		case VK_TAB: return VKEY_TAB;
		case VK_RETURN: return VKEY_RETURN;
		case VK_ESCAPE: return VKEY_ESCAPE;
		case VK_DELETE: return VKEY_DELETE;
		case VK_HOME: return VKEY_HOME;
		case VK_END: return VKEY_END;
		case VK_LEFT: return VKEY_LEFT;
		case VK_UP: return VKEY_UP;
		case VK_RIGHT: return VKEY_RIGHT;
		case VK_DOWN: return VKEY_DOWN;
		case VK_PRIOR: return VKEY_PAGEUP;
		case VK_NEXT: return VKEY_PAGEDOWN;
		default: return 0;
	}
}

} // namespace

Win32Frame::Win32Frame (CFrame& frame) : frame (frame)
{
}

Win32Frame::~Win32Frame ()
{
	if (!window)
		return;
	// Messages that destruction sends (a lost capture, for one) reach no frame any more.
	SetWindowLongPtrW (window, GWLP_USERDATA, 0);
	KillTimer (window, kRedrawTimer);
	DestroyWindow (window);
}

bool Win32Frame::open (HWND parent)
{
	LPCWSTR windowClass = frameWindowClass (&Win32Frame::windowProc);
	if (window || !parent || !windowClass)
		return false;
	const SIZE size = pixelSize ();
	// The first paint shows finished pixels.
	frame.render ();
	window = CreateWindowExW (0, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, size.cx, size.cy, parent,
	                          nullptr, moduleInstance (), this);
	if (!window || !SetTimer (window, kRedrawTimer, kRedrawIntervalMs, nullptr))
		return false;
	ShowWindow (window, SW_SHOWNA);
	return true;
}

void Win32Frame::invalidRect (const CRect&)
{
}

SIZE Win32Frame::pixelSize () const
{
	const PixelBuffer& pixels = frame.getPixelBuffer ();
	return {static_cast<LONG> (pixels.getWidth ()), static_cast<LONG> (pixels.getHeight ())};
}

void Win32Frame::setSize (const CRect&)
{
	if (!window)
		return;
	const SIZE pixels = pixelSize ();
	SetWindowPos (window, nullptr, 0, 0, pixels.cx, pixels.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void Win32Frame::setKeyboardFocus (bool wanted)
{
	if (!window)
		return;
	if (wanted)
	{
		HWND previous = SetFocus (window);
		if (previous != window)
			focusBefore = previous;
	}
	else if (GetFocus () == window)
	{
		SetFocus (focusBefore && IsWindow (focusBefore) ? focusBefore : GetParent (window));
		focusBefore = nullptr;
	}
}

std::optional<CPoint> Win32Frame::workAreaSize () const
{
	if (!window)
		return std::nullopt;
	return monitorWorkArea (MonitorFromWindow (window, MONITOR_DEFAULTTONEAREST));
}

bool Win32Frame::key (UINT message, WPARAM wParam)
{
	VstKeyCode code;
	code.modifier = keyModifiers ();
	if (message == WM_CHAR)
	{
		// Control characters came as their keys already (Enter, Backspace, Escape, Tab).
		if (wParam < 0x20 || wParam == 0x7F)
			return false;
		code.character = static_cast<int32_t> (wParam);
		if (code.character == ' ')
			code.virt = VKEY_SPACE;
		return frame.onKeyDown (code) == 1;
	}
	code.virt = virtualKeyOf (wParam);
	if (code.virt == 0)
		return false;
	return (message == WM_KEYDOWN ? frame.onKeyDown (code) : frame.onKeyUp (code)) == 1;
}

LRESULT CALLBACK Win32Frame::windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCCREATE)
	{
		// The first message: the frame learns its window before CreateWindowEx returns it.
		auto* self = static_cast<Win32Frame*> (reinterpret_cast<const CREATESTRUCTW*> (lParam)->lpCreateParams);
		self->window = window;
		SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (self));
	}
	if (auto* self = reinterpret_cast<Win32Frame*> (GetWindowLongPtrW (window, GWLP_USERDATA)))
		return self->handle (message, wParam, lParam);
	return DefWindowProcW (window, message, wParam, lParam);
}

LRESULT Win32Frame::handle (UINT message, WPARAM wParam, LPARAM lParam)
{
	switch (message)
	{
		case WM_ERASEBKGND: return 1;  // the frame paints every pixel
		case WM_PAINT: paint (); return 0;
		case WM_TIMER:
			if (wParam != kRedrawTimer)
				break;
			// A minimised or hidden window draws nothing; what changed meanwhile waits for it.
			frame.setWindowShown (IsWindowVisible (window) && !IsIconic (GetAncestor (window, GA_ROOT)));
			frame.onIdle ();
			redraw ();
			return 0;
		case WM_KEYDOWN:
		case WM_KEYUP:
		case WM_CHAR:
			if (key (message, wParam))
				return 0;
			break;
		case WM_LBUTTONDOWN: mouseDown (kLButton, false, wParam, lParam); return 0;
		case WM_MBUTTONDOWN: mouseDown (kMButton, false, wParam, lParam); return 0;
		case WM_RBUTTONDOWN: mouseDown (kRButton, false, wParam, lParam); return 0;
		case WM_LBUTTONDBLCLK: mouseDown (kLButton, true, wParam, lParam); return 0;
		case WM_MBUTTONDBLCLK: mouseDown (kMButton, true, wParam, lParam); return 0;
		case WM_RBUTTONDBLCLK: mouseDown (kRButton, true, wParam, lParam); return 0;
		case WM_LBUTTONUP: mouseUp (kLButton, wParam, lParam); return 0;
		case WM_MBUTTONUP: mouseUp (kMButton, wParam, lParam); return 0;
		case WM_RBUTTONUP: mouseUp (kRButton, wParam, lParam); return 0;
		case WM_MOUSEMOVE:
		{
			CPoint where = toFrame (lParam);
			frame.onMouseMoved (where, CButtonState (buttonsOf (wParam) | modifiersOf (wParam)));
			return 0;
		}
		case WM_MOUSEWHEEL:
		{
			// The wheel reports the pointer in screen coordinates.
			POINT screen {GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam)};
			ScreenToClient (window, &screen);
			const float notches = static_cast<float> (GET_WHEEL_DELTA_WPARAM (wParam)) / WHEEL_DELTA;
			const CPoint where (screen.x / frame.getScaleFactor (), screen.y / frame.getScaleFactor ());
			frame.onWheel (where, notches, CButtonState (modifiersOf (GET_KEYSTATE_WPARAM (wParam))));
			return 0;
		}
		case WM_CAPTURECHANGED:
			// Another window took the mouse in the middle of a drag.
			if (dragging)
			{
				dragging = false;
				frame.onMouseCancel ();
			}
			return 0;
		default: break;
	}
	return DefWindowProcW (window, message, wParam, lParam);
}

CPoint Win32Frame::toFrame (LPARAM lParam) const
{
	const double scale = frame.getScaleFactor ();
	return CPoint (GET_X_LPARAM (lParam) / scale, GET_Y_LPARAM (lParam) / scale);
}

void Win32Frame::mouseDown (int32_t button, bool doubleClick, WPARAM wParam, LPARAM lParam)
{
	// Moves and the release reach this window even outside it until every button is up.
	if (!dragging)
		SetCapture (window);
	dragging = true;
	CPoint where = toFrame (lParam);
	CButtonState buttons (button | modifiersOf (wParam));
	if (doubleClick)
		buttons |= kDoubleClick;
	frame.onMouseDown (where, buttons);
}

void Win32Frame::mouseUp (int32_t button, WPARAM wParam, LPARAM lParam)
{
	CPoint where = toFrame (lParam);
	frame.onMouseUp (where, CButtonState (button | modifiersOf (wParam)));
	if (dragging && buttonsOf (wParam) == 0)
	{
		dragging = false;
		ReleaseCapture ();
	}
}

void Win32Frame::paint ()
{
	PAINTSTRUCT paintStruct {};
	HDC dc = BeginPaint (window, &paintStruct);
	const PixelBuffer& pixels = frame.getPixelBuffer ();
	// Only the rows and columns the window asks for: the rows as a top-down image of their own,
	// so that no bottom-up source coordinates come into it.
	const LONG left = std::clamp<LONG> (paintStruct.rcPaint.left, 0, pixels.getWidth ());
	const LONG right = std::clamp<LONG> (paintStruct.rcPaint.right, left, pixels.getWidth ());
	const LONG top = std::clamp<LONG> (paintStruct.rcPaint.top, 0, pixels.getHeight ());
	const LONG bottom = std::clamp<LONG> (paintStruct.rcPaint.bottom, top, pixels.getHeight ());
	if (right > left && bottom > top)
	{
		BITMAPINFO info {};
		info.bmiHeader.biSize = sizeof (info.bmiHeader);
		info.bmiHeader.biWidth = pixels.getWidth ();
		info.bmiHeader.biHeight = -(bottom - top);  // rows top to bottom, as the buffer has them
		info.bmiHeader.biPlanes = 1;
		info.bmiHeader.biBitCount = 32;
		info.bmiHeader.biCompression = BI_RGB;
		SetDIBitsToDevice (dc, left, top, static_cast<DWORD> (right - left), static_cast<DWORD> (bottom - top), left, 0,
		                   0, static_cast<UINT> (bottom - top), pixels.row (top), &info, DIB_RGB_COLORS);
	}
	EndPaint (window, &paintStruct);
}

void Win32Frame::redraw ()
{
	if (frame.getDirtyRects ().empty ())
		return;
	for (const CRect& area : frame.render ())
	{
		RECT pixels {static_cast<LONG> (area.left), static_cast<LONG> (area.top), static_cast<LONG> (area.right),
		             static_cast<LONG> (area.bottom)};
		InvalidateRect (window, &pixels, FALSE);
	}
}

} // namespace Win32
} // namespace VSTGUI
