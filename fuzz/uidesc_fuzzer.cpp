// Feeds arbitrary bytes to the description loader, builds every template it accepts for a
// controller that hands out sub-controllers, and renders the result into a small frame.
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uidescription.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace VSTGUI;

// Accepts every sub-controller name, so that nested controllers and their teardown run too.
class FuzzController : public IController
{
public:
	void valueChanged (CControl*) override {}
	IController* createSubController (UTF8StringPtr, const IUIDescription*) override { return new FuzzController; }
};

} // namespace

// Text is drawn too when the system's DejaVu fonts are where Debian puts them.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	getPlatformFactory ().setResourceBasePath ("/usr/share/fonts/truetype/dejavu/");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	UIDescription description;
	if (!description.parse (data, size))
		return 0;
	FuzzController controller;
	for (const auto& name : description.getTemplateNames ())
	{
		CView* view = description.createView (name.c_str (), &controller);
		if (!view)
			continue;
		CFrame* frame = new CFrame (CRect (0, 0, 256, 256));
		frame->addView (view);
		frame->open ();
		frame->render ();
		frame->close ();
		frame->forget ();
	}
	return 0;
}
