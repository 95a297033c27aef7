// The window host on Windows: top-level windows and a message loop; commands from standard
// input arrive as thread messages from a reader thread.
#include "windowhost.h"

#include "commandqueue.h"
#include "hostplugframe.h"
#include "lineoutput.h"
#include "pngfile.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <windows.h>

#include <chrono>
#include <cwctype>
#include <iostream>
#include <thread>

namespace kvhost {
namespace {

// A line of standard input; the message carries a std::string that its receiver deletes.
constexpr UINT kCommandMessage = WM_APP;
// Enough turns of the loop for a view's redraw timer to fire and its window to paint.
constexpr int kSettleRounds = 10;
// settle pumps kSettleRounds times with this pause between rounds, about 200 ms in all (10 × 20
// ms).
constexpr DWORD kSettleWaitMs = 20;
// run wakes at least this often to check its deadline and quitting, even when no message arrives.
constexpr DWORD kLoopWaitMs = 50;
// A window without a sizing frame or maximize box, so only resizeView and the view's own requests
// change its size.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// One view in one window at a time: openView sets view, plugFrame and window together, and
// closeView clears them together. All of its calls run on the creating thread, the one whose queue
// readCommands posts to.
class Win32WindowHost : public WindowHost
{
public:
	explicit Win32WindowHost (const Options& options) : options (options)
	{
		// The thread needs its message queue before the reader thread can post to it.
		MSG message;
		PeekMessageW (&message, nullptr, 0, 0, PM_NOREMOVE);
		WNDCLASSEXW windowClass {};
		windowClass.cbSize = sizeof (windowClass);
		windowClass.lpfnWndProc = &Win32WindowHost::windowProc;
		windowClass.hInstance = GetModuleHandleW (nullptr);
		windowClass.hCursor = LoadCursorW (nullptr, MAKEINTRESOURCEW (32512) /* IDC_ARROW */);
		windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
		windowClass.lpszClassName = kClassName;
		RegisterClassExW (&windowClass);
	}

	~Win32WindowHost () override
	{
		// The view's window goes first, since a window class cannot be unregistered while windows
		// of it exist.
		closeView ();
		UnregisterClassW (kClassName, GetModuleHandleW (nullptr));
	}

	bool openView (IPlugView* newView, std::string& error) override
	{
		if (view)
		{
			error = "a view is open already";
			return false;
		}
		if (!newView || newView->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
		{
			error = "the view cannot be embedded in a Win32 window";
			return false;
		}
		ViewRect size;
		newView->getSize (&size);
		// AdjustWindowRectEx grows the rectangle by the caption and borders, so the client area
		// matches the view's size.
		RECT outer = windowRectFor (size);
		// this becomes lpCreateParams, which windowProc stores on WM_NCCREATE so that WM_CLOSE
		// reaches the host.
		window = CreateWindowExW (0, kClassName, L"kvquill-window", kWindowStyle, 0, 0, outer.right - outer.left,
		                          outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW (nullptr), this);
		if (!window)
		{
			error = "cannot create a window";
			return false;
		}
		ShowWindow (window, SW_SHOW);
		UpdateWindow (window);

		// View resize requests go to resizeWindow; no run loop is offered on this platform.
		plugFrame = owned (new HostPlugFrame ([this] (IPlugView* v, ViewRect* r) { return resizeWindow (v, r); }, nullptr));
		// The frame is set before attached, so the view can ask for a size while it attaches.
		newView->setFrame (plugFrame);
		if (newView->attached (window, kPlatformTypeHWND) != kResultTrue)
		{
			// On refusal the frame is taken back and the window destroyed; view stays null, so the
			// host is as it was.
			newView->setFrame (nullptr);
			plugFrame = nullptr;
			destroyWindow ();
			error = "the view refused to attach to the window";
			return false;
		}
		// view is set before the scale is told, so that closeView can undo the whole attach if the
		// scale is refused.
		view = newView;
		// Hosts tell the scale after attaching; the view answers with a resize request.
		if (options.contentScale != 1.)
		{
			FUnknownPtr<IPlugViewContentScaleSupport> scaling (newView);
			if (!scaling || scaling->setContentScaleFactor (static_cast<float> (options.contentScale)) != kResultTrue)
			{
				error = "the view refused the content scale";
				closeView ();
				return false;
			}
		}
		return true;
	}

	void closeView () override
	{
		if (!view)
			return;
		// removed comes while the window still exists, so the view detaches from a live window;
		// the frame is cleared after, the reverse of openView.
		view->removed ();
		view->setFrame (nullptr);
		view = nullptr;
		plugFrame = nullptr;
		destroyWindow ();
	}

	ViewRect viewArea () const override
	{
		if (!window)
			return {};
		POINT origin {0, 0};
		ClientToScreen (window, &origin);
		RECT client {};
		GetClientRect (window, &client);
		// A client area at screen point (100, 50), 400 × 300 in size, gives left 100, top 50,
		// right 500, bottom 350.
		return ViewRect (origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
	}

	bool resizeView (int32 width, int32 height, ViewRect& result) override
	{
		if (!view || view->canResize () != kResultTrue)
			return false;
		ViewRect wanted (0, 0, width, height);
		// checkSizeConstraint may change wanted to a size the view accepts, and result reports
		// that adjusted size.
		if (view->checkSizeConstraint (&wanted) != kResultTrue || resizeWindow (view, &wanted) != kResultTrue)
			return false;
		result = wanted;
		return true;
	}

	void settle () override
	{
		for (int round = 0; round < kSettleRounds; ++round)
		{
			pumpWindowMessages ();
			Sleep (kSettleWaitMs);
		}
		pumpWindowMessages ();
		// RDW_UPDATENOW makes pending paints, child windows' included, run before the pixels are
		// read.
		if (window)
			RedrawWindow (window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
	}

	bool saveScreenshot (const std::string& utf8Path, std::string& error) override
	{
		if (!window)
		{
			error = "no view is open";
			return false;
		}
		settle ();
		RECT client {};
		GetClientRect (window, &client);
		const int width = client.right;
		const int height = client.bottom;
		BITMAPINFO info {};
		info.bmiHeader.biSize = sizeof (info.bmiHeader);
		info.bmiHeader.biWidth = width;
		// A negative height makes a top-down bitmap, so its rows run in the order the PNG writer
		// expects.
		info.bmiHeader.biHeight = -height;
		info.bmiHeader.biPlanes = 1;
		info.bmiHeader.biBitCount = 32;
		info.bmiHeader.biCompression = BI_RGB;
		HDC windowDC = GetDC (window);
		void* bits = nullptr;
		HBITMAP bitmap = CreateDIBSection (windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
		HDC memoryDC = CreateCompatibleDC (windowDC);
		HGDIOBJ previous = SelectObject (memoryDC, bitmap);
		// copied is false when either the bitmap or the copy failed; the GDI objects below are
		// freed on both paths.
		const bool copied = bitmap && BitBlt (memoryDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY);
		// GDI may batch the copy; the flush finishes it before bits is read.
		GdiFlush ();
		std::vector<uint8_t> rgba;
		if (copied)
		{
			const auto* bgra = static_cast<const uint8_t*> (bits);
			rgba.resize (static_cast<size_t> (width) * static_cast<size_t> (height) * 4);
			// The bitmap holds blue, green, red, unused per pixel: bytes 10, 20, 30, x become 10
			// red as 30, then 20, 10, 255.
			for (size_t i = 0; i < rgba.size (); i += 4)
			{
				rgba[i] = bgra[i + 2];
				rgba[i + 1] = bgra[i + 1];
				rgba[i + 2] = bgra[i];
				rgba[i + 3] = 255;
			}
		}
		SelectObject (memoryDC, previous);
		DeleteDC (memoryDC);
		if (bitmap)
			DeleteObject (bitmap);
		ReleaseDC (window, windowDC);
		if (!copied)
		{
			error = "the window's pixels cannot be read";
			return false;
		}
		if (!writePNG (utf8Path, width, height, rgba))
		{
			error = "cannot write " + utf8Path;
			return false;
		}
		return true;
	}

	void readCommands (std::function<void (const std::string& line)> handler) override
	{
		commands.setHandler (std::move (handler));
		// Standard input blocks: a thread reads it and hands each line to this thread's loop.
		std::thread ([loopThread = GetCurrentThreadId ()] {
			std::string line;
			while (std::getline (std::cin, line))
				PostThreadMessageW (loopThread, kCommandMessage, 0, reinterpret_cast<LPARAM> (new std::string (line)));
			PostThreadMessageW (loopThread, kCommandMessage, 1, 0);
		}).detach ();
	}

	void run (double seconds) override
	{
		quitting = false;
		// When seconds is not positive the deadline is never consulted.
		const auto deadline = std::chrono::steady_clock::now () + std::chrono::duration<double> (seconds);
		while (!quitting && (seconds <= 0. || std::chrono::steady_clock::now () < deadline))
		{
			// Returns on any input or after kLoopWaitMs, whichever comes first.
			MsgWaitForMultipleObjects (0, nullptr, FALSE, kLoopWaitMs, QS_ALLINPUT);
			MSG message;
			while (!quitting && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
			{
				// Command lines are posted to the thread, so they arrive with no window.
				if (message.hwnd == nullptr && message.message == kCommandMessage)
					takeCommand (message);
				else if (!forwardKey (message))
				{
					TranslateMessage (&message);
					DispatchMessageW (&message);
				}
			}
			// Commands run here only, never inside a settle that a command started.
			commands.serve ([this] { return quitting; });
		}
	}

	void quit () override { quitting = true; }

	std::string leftoverRegistrations () const override { return {}; }

private:
	static constexpr const wchar_t* kClassName = L"KvQuillWindowHost";

	static LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
	{
		if (message == WM_NCCREATE)
		{
			const auto* create = reinterpret_cast<const CREATESTRUCTW*> (lParam);
			SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (create->lpCreateParams));
		}
		auto* self = reinterpret_cast<Win32WindowHost*> (GetWindowLongPtrW (window, GWLP_USERDATA));
		if (self && message == WM_CLOSE)
		{
			self->quit ();
			return 0;
		}
		return DefWindowProcW (window, message, wParam, lParam);
	}

	static RECT windowRectFor (const ViewRect& size)
	{
		RECT outer {0, 0, std::max (1, size.getWidth ()), std::max (1, size.getHeight ())};
		AdjustWindowRectEx (&outer, kWindowStyle, FALSE, 0);
		return outer;
	}

	void takeCommand (const MSG& message)
	{
		if (message.wParam == 1)
		{
			commands.finish ();
			return;
		}
		auto* line = reinterpret_cast<std::string*> (message.lParam);
		// getline stripped the newline, and append queues only complete lines, so it goes back on;
		// the reader's string is deleted here.
		commands.append (*line + "\n");
		delete line;
	}

	// Everything but the commands, which wait for the loop.
	void pumpWindowMessages ()
	{
		MSG message;
		// The filter ends below kCommandMessage, so command lines stay queued until run's loop
		// takes them.
		while (PeekMessageW (&message, nullptr, 0, kCommandMessage - 1, PM_REMOVE))
		{
			if (forwardKey (message))
				continue;
			TranslateMessage (&message);
			DispatchMessageW (&message);
		}
	}

	// Keys that reach the host's own window go to the view first, as hosts forward them; what
	// it leaves is the host's, which says so: "hostKey space". Keys for the view's own window
	// (a text field holds the focus) take the usual way.
	bool forwardKey (const MSG& message)
	{
		// Only key presses and releases posted to the host's own window are taken; every other
		// message goes the usual way.
		if (!view || !window || message.hwnd != window || (message.message != WM_KEYDOWN && message.message != WM_KEYUP))
			return false;
		struct Named
		{
			WPARAM key;
			int16 code;
			const char* name;
		};
		static const Named named[] = {{VK_BACK, 1, "BackSpace"}, {VK_TAB, 2, "Tab"},     {VK_RETURN, 4, "Return"},
		                              {VK_ESCAPE, 6, "Escape"},  {VK_SPACE, 7, "space"}, {VK_LEFT, 11, "Left"},
		                              {VK_UP, 12, "Up"},         {VK_RIGHT, 13, "Right"}, {VK_DOWN, 14, "Down"},
		                              {VK_END, 9, "End"},        {VK_HOME, 10, "Home"},   {VK_DELETE, 22, "Delete"}};
		int16 code = 0;
		std::string name;
		// With no break, a key in none of these entries keeps code 0 and takes its name from its
		// character.
		for (const Named& key : named)
			if (key.key == message.wParam)
			{
				code = key.code;
				name = key.name;
			}
		const auto character = static_cast<char16> (MapVirtualKeyW (static_cast<UINT> (message.wParam), 2 /* MAPVK_VK_TO_CHAR */) & 0xFFFF);
		// The unshifted character, lowercased, so the A key sends 'a'; control characters go to
		// the view as 0.
		const char16 typed = character >= 0x20 ? static_cast<char16> (std::towlower (character)) : 0;
		if (name.empty ())
			name = typed >= 0x20 && typed < 0x7F ? std::string (1, static_cast<char> (typed)) : "?";
		// VST3 modifier flags (pluginterfaces/base/keycodes.h): Ctrl is the Command key, 4.
		const int16 modifiers = static_cast<int16> ((GetKeyState (VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState (VK_MENU) < 0 ? 2 : 0) |
		                                            (GetKeyState (VK_CONTROL) < 0 ? 4 : 0));
		const tresult used = message.message == WM_KEYDOWN ? view->onKeyDown (typed, code, modifiers)
		                                                   : view->onKeyUp (typed, code, modifiers);
		// Only a press the view leaves unused is printed, never a release; either way the key is
		// kept from the window's own handling.
		if (message.message == WM_KEYDOWN && used != kResultTrue)
			printLine ("hostKey %s", name.c_str ());
		return true;
	}

	tresult resizeWindow (IPlugView* resized, ViewRect* newSize)
	{
		// The window's position stays; only its outer size changes, so its client area takes
		// newSize, and the view then gets onSize with that same rectangle.
		const RECT outer = windowRectFor (*newSize);
		SetWindowPos (window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
		              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
		return resized->onSize (newSize);
	}

	void destroyWindow ()
	{
		if (!window)
			return;
		// Clearing the pointer first means messages during destruction find no host and go
		// straight to DefWindowProcW.
		SetWindowLongPtrW (window, GWLP_USERDATA, 0);
		DestroyWindow (window);
		window = nullptr;
	}

	Options options;
	IPtr<HostPlugFrame> plugFrame;
	IPtr<IPlugView> view;
	HWND window {nullptr};
	CommandQueue commands;
	bool quitting {false};
};

} // namespace

// Creating the Win32 host cannot fail here, so error is never filled.
std::unique_ptr<WindowHost> WindowHost::create (const Options& options, std::string&)
{
	return std::make_unique<Win32WindowHost> (options);
}

} // namespace kvhost
