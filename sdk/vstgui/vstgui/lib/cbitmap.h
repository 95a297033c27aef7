// An image read from a PNG file.
#pragma once

#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/cpoint.h"

#include <memory>
#include <string>

namespace VSTGUI {

class CBitmap
{
public:
	/** Reads a PNG file; null when the file is missing, too large or not a usable PNG. */
	static std::shared_ptr<CBitmap> load (const std::string& utf8Path);

	explicit CBitmap (PixelBuffer image) : image (std::move (image)) {}

	CCoord getWidth () const { return image.getWidth (); }
	CCoord getHeight () const { return image.getHeight (); }
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	const PixelBuffer& getPixels () const { return image; }

private:
	PixelBuffer image;
};

} // namespace VSTGUI
