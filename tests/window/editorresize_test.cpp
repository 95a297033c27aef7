// A host resize as the frame sees it: one redraw of the whole new area, the views inside left
// where they were, and nothing at all when the size stays.
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using namespace Steinberg;
using namespace VSTGUI;

class ResizeTest : public testing::Test
{
protected:
	void SetUp () override
	{
		// Set before the editor is created, so that resizable.uidesc loads from the bundle's
		// resources.
		getPlatformFactory ().setResourceBasePath (KV_RESIZABLE_BUNDLE_DIR "/Contents/Resources");
		controller = owned (new Vst::EditController);
		editor = owned (new VST3Editor (controller, "view", "resizable.uidesc"));
		ASSERT_EQ (editor->attached (nullptr, kPlatformTypeHeadless), kResultTrue);
		// This first render drains the opening's dirty area, so later renders show only what a
		// resize adds.
		editor->getFrame ()->render ();
	}
	void TearDown () override
	{
		// removed is skipped when no frame is left attached.
		if (editor->getFrame ())
			editor->removed ();
	}

	CView* marker () const
	{
		auto* root = dynamic_cast<CViewContainer*> (editor->getFrame ()->getView (0));
		// The root's first child; nullptr when the frame's first view is not a container.
		return root ? root->getView (0) : nullptr;
	}

	IPtr<Vst::EditController> controller;
	IPtr<VST3Editor> editor;
};

TEST_F (ResizeTest, AResizeRedrawsTheNewAreaOnceAndMovesNoView)
{
	ASSERT_NE (marker (), nullptr);
	const CRect markerBefore = marker ()->getViewSize ();
	ViewRect size (0, 0, 400, 300);
	ASSERT_EQ (editor->onSize (&size), kResultTrue);
	const std::vector<CRect> drawn = editor->getFrame ()->render ();
	ASSERT_EQ (drawn.size (), 1u);
	EXPECT_EQ (drawn[0], CRect (0, 0, 400, 300));
	EXPECT_EQ (marker ()->getViewSize (), markerBefore);
	// A second render draws nothing, so nothing stayed dirty.
	EXPECT_TRUE (editor->getFrame ()->render ().empty ());
}

TEST_F (ResizeTest, TheSameSizeAgainRedrawsNothing)
{
	ViewRect size;
	editor->getSize (&size);
	ASSERT_EQ (editor->onSize (&size), kResultTrue);
	// An unchanged size leaves no dirty area at all.
	EXPECT_TRUE (editor->getFrame ()->getDirtyRects ().empty ());
}

} // namespace
} // namespace kvtest
