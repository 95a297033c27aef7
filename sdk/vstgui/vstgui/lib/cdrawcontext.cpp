#include "vstgui/lib/cdrawcontext.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cpixelbuffer.h"
#include "vstgui/lib/platform/truetypefont.h"
#include "vstgui/lib/utf8.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr double kPi = 3.14159265358979323846;

double length (double x, double y)
{
	return std::sqrt (x * x + y * y);
}

// Signed distances in pixels, negative inside. Coverage of a pixel is taken as how far its
// centre lies inside the edge, which anti-aliases every shape the same way.
double roundRectDistance (double px, double py, const CRect& r, double radius)
{
	const CPoint c = r.getCenter ();
	const double qx = std::abs (px - c.x) - (r.getWidth () / 2. - radius);
	const double qy = std::abs (py - c.y) - (r.getHeight () / 2. - radius);
	return length (std::max (qx, 0.), std::max (qy, 0.)) + std::min (std::max (qx, qy), 0.) - radius;
}

double ellipseDistance (double px, double py, const CRect& r)
{
	const CPoint c = r.getCenter ();
	const double a = std::max (r.getWidth () / 2., 1e-9);
	const double b = std::max (r.getHeight () / 2., 1e-9);
	const double dx = px - c.x;
	const double dy = py - c.y;
	if (std::abs (a - b) < 1e-9)
		return length (dx, dy) - a;
	const double k0 = length (dx / a, dy / b);
	const double k1 = length (dx / (a * a), dy / (b * b));
	if (k1 <= 0.)
		return -std::min (a, b);
	return k0 * (k0 - 1.) / k1;
}

double segmentDistance (double px, double py, const CPoint& a, const CPoint& b)
{
	const double vx = b.x - a.x;
	const double vy = b.y - a.y;
	const double lengthSquared = vx * vx + vy * vy;
	double t = 0.;
	if (lengthSquared > 0.)
		t = std::clamp (((px - a.x) * vx + (py - a.y) * vy) / lengthSquared, 0., 1.);
	return length (px - (a.x + t * vx), py - (a.y + t * vy));
}

// The arc's sweep as a start angle in [0, 360) and a span in (0, 360]; a span of 360 or more
// is the whole ellipse.
struct Sweep
{
	Sweep (double startDegrees, double endDegrees)
	{
		const double raw = endDegrees - startDegrees;
		full = !(std::abs (raw) < 360.);
		start = std::fmod (std::fmod (startDegrees, 360.) + 360., 360.);
		span = full ? 360. : std::fmod (raw + 360., 360.);
	}
	bool contains (double px, double py, const CPoint& centre) const
	{
		if (full)
			return true;
		double angle = std::atan2 (py - centre.y, px - centre.x) * 180. / kPi;
		angle = std::fmod (angle - start + 720., 360.);
		return angle <= span;
	}
	CPoint pointOn (const CRect& r, double degrees) const
	{
		const double radians = degrees * kPi / 180.;
		const CPoint c = r.getCenter ();
		return {c.x + std::cos (radians) * r.getWidth () / 2., c.y + std::sin (radians) * r.getHeight () / 2.};
	}

	double start {0.};
	double span {360.};
	bool full {true};
};

int floorToInt (double v)
{
	return static_cast<int> (std::floor (std::clamp (v, -1e7, 1e7)));
}

int ceilToInt (double v)
{
	return static_cast<int> (std::ceil (std::clamp (v, -1e7, 1e7)));
}

// The colour at a point between pixel centres, weighted from the four nearest pixels inside
// area with premultiplied alpha (transparent pixels lend no colour); exactly the pixel on a
// centre.
CColor sampleBilinear (const PixelBuffer& source, const CRect& area, double x, double y)
{
	const double cx = std::clamp (x, area.left, area.right - 1.);
	const double cy = std::clamp (y, area.top, area.bottom - 1.);
	const int x0 = static_cast<int> (std::floor (cx));
	const int y0 = static_cast<int> (std::floor (cy));
	const double fx = cx - x0;
	const double fy = cy - y0;
	if (fx == 0. && fy == 0.)
		return PixelBuffer::unpack (source.getPixel (x0, y0));
	const int x1 = std::min (x0 + 1, static_cast<int> (area.right) - 1);
	const int y1 = std::min (y0 + 1, static_cast<int> (area.bottom) - 1);
	double sum[4] {};
	auto add = [&] (int px, int py, double weight) {
		const CColor c = PixelBuffer::unpack (source.getPixel (px, py));
		const double a = c.alpha * weight;
		sum[0] += c.red * a;
		sum[1] += c.green * a;
		sum[2] += c.blue * a;
		sum[3] += a;
	};
	add (x0, y0, (1. - fx) * (1. - fy));
	add (x1, y0, fx * (1. - fy));
	add (x0, y1, (1. - fx) * fy);
	add (x1, y1, fx * fy);
	if (sum[3] <= 0.)
		return CColor (0, 0, 0, 0);
	auto channel = [] (double v) { return static_cast<uint8_t> (std::clamp (std::round (v), 0., 255.)); };
	return CColor (channel (sum[0] / sum[3]), channel (sum[1] / sum[3]), channel (sum[2] / sum[3]),
	               channel (sum[3]));
}

} // namespace

CDrawContext::CDrawContext (PixelBuffer& target, double scale, const CRect& pixelArea, const CPoint& pixelOrigin)
: target (target), scale (std::isfinite (scale) && scale > 0. ? scale : 1.), origin (pixelOrigin)
{
	const CRect buffer (0, 0, target.getWidth (), target.getHeight ());
	drawable = buffer;
	if (!pixelArea.isEmpty ())
		drawable = CRect (pixelArea).bound (buffer);
	state.clip = drawable;
}

void CDrawContext::setClipRect (const CRect& clip)
{
	CRect pixels = toPixels (clip);
	pixels = CRect (std::round (pixels.left), std::round (pixels.top), std::round (pixels.right),
	                std::round (pixels.bottom));
	state.clip = pixels.bound (drawable);
}

CRect CDrawContext::getClipRect () const
{
	CRect local ((state.clip.left + origin.x) / scale, (state.clip.top + origin.y) / scale,
	             (state.clip.right + origin.x) / scale, (state.clip.bottom + origin.y) / scale);
	return local.offset (-state.offset.x, -state.offset.y);
}

void CDrawContext::restoreGlobalState ()
{
	if (saved.empty ())
		return;
	state = saved.back ();
	saved.pop_back ();
}

CRect CDrawContext::toPixels (const CRect& local) const
{
	CRect r = local;
	r.offset (state.offset);
	// Taking a whole number of pixels away is exact: a layer's pixels match the picture's.
	return CRect (r.left * scale - origin.x, r.top * scale - origin.y, r.right * scale - origin.x,
	              r.bottom * scale - origin.y);
}

CPoint CDrawContext::toPixels (const CPoint& local) const
{
	return CPoint ((local.x + state.offset.x) * scale - origin.x, (local.y + state.offset.y) * scale - origin.y);
}

void CDrawContext::drawPixels (const PixelBuffer& source, const CPoint& at)
{
	const int left = floorToInt (at.x);
	const int top = floorToInt (at.y);
	CRect area (left, top, left + source.getWidth (), top + source.getHeight ());
	area.bound (state.clip);
	for (int y = static_cast<int> (area.top); y < static_cast<int> (area.bottom); ++y)
	{
		const uint32_t* from = source.row (y - top) + (static_cast<int> (area.left) - left);
		std::copy (from, from + static_cast<int> (area.getWidth ()), target.row (y) + static_cast<int> (area.left));
	}
}

double CDrawContext::lineWidthInPixels () const
{
	return std::max (0., state.lineWidth) * scale;
}

template <typename SignedDistance>
void CDrawContext::fillShape (const CRect& pixelBounds, const CColor& color, SignedDistance distance)
{
	if (color.alpha == 0)
		return;
	const int x0 = std::max (floorToInt (pixelBounds.left - 1.), static_cast<int> (state.clip.left));
	const int y0 = std::max (floorToInt (pixelBounds.top - 1.), static_cast<int> (state.clip.top));
	const int x1 = std::min (ceilToInt (pixelBounds.right + 1.), static_cast<int> (state.clip.right));
	const int y1 = std::min (ceilToInt (pixelBounds.bottom + 1.), static_cast<int> (state.clip.bottom));
	for (int y = y0; y < y1; ++y)
	{
		uint32_t* row = target.row (y);
		for (int x = x0; x < x1; ++x)
		{
			const double coverage = 0.5 - distance (x + 0.5, y + 0.5);
			if (coverage > 0.)
				PixelBuffer::blend (row[x], color, static_cast<float> (std::min (coverage, 1.)));
		}
	}
}

void CDrawContext::fillAlignedRect (const CRect& r, const CColor& color)
{
	if (color.alpha == 0 || r.isEmpty ())
		return;
	const int x0 = std::max (floorToInt (r.left), static_cast<int> (state.clip.left));
	const int y0 = std::max (floorToInt (r.top), static_cast<int> (state.clip.top));
	const int x1 = std::min (ceilToInt (r.right), static_cast<int> (state.clip.right));
	const int y1 = std::min (ceilToInt (r.bottom), static_cast<int> (state.clip.bottom));
	if (x0 >= x1 || y0 >= y1)
		return;
	// Exact area coverage: edges between pixel boundaries give partial pixels. Only the first and
	// the last column can be cut; the columns between are covered whole, so a row is one run of
	// pixels at the row's coverage between its two end pixels.
	auto overlap = [] (double cellStart, double lo, double hi) {
		return std::clamp (std::min (cellStart + 1., hi) - std::max (cellStart, lo), 0., 1.);
	};
	const double coverFirst = overlap (x0, r.left, r.right);
	const double coverLast = overlap (x1 - 1, r.left, r.right);
	// A rectangle of many pixels blends its whole pixels through a table, and so does one in the
	// colour the table holds already (a fill under a curve comes as many narrow ones).
	const bool tabled = (x1 - x0) * (y1 - y0) >= 2 * kTableCost || tableHolds (color, 1.f);
	for (int y = y0; y < y1; ++y)
	{
		const double coverY = overlap (y, r.top, r.bottom);
		uint32_t* row = target.row (y);
		blendRun (row + x0, 1, color, coverY * coverFirst, tabled);
		if (x1 - x0 > 2)
			blendRun (row + x0 + 1, static_cast<size_t> (x1 - x0 - 2), color, coverY, tabled);
		if (x1 - x0 > 1)
			blendRun (row + x1 - 1, 1, color, coverY * coverLast, tabled);
	}
}

void CDrawContext::fillColumns (CCoord left, CCoord width, const CCoord* tops, const CCoord* bottoms, size_t count)
{
	const CColor color = state.fillColor;
	if (color.alpha == 0)
		return;
	auto overlap = [] (double cellStart, double lo, double hi) {
		return std::clamp (std::min (cellStart + 1., hi) - std::max (cellStart, lo), 0., 1.);
	};
	// Columns are side by side and never share a pixel, so each pixel gets one blend whatever
	// the order. The rows a column covers only in part are blended here, column by column; the
	// rows it covers whole are filled afterwards row by row, along the buffer's memory.
	const int clipLeft = static_cast<int> (state.clip.left);
	const int clipRight = static_cast<int> (state.clip.right);
	std::vector<WholeRows> whole;
	whole.reserve (count);
	for (size_t i = 0; i < count; ++i)
	{
		const CCoord x = left + double (i) * width;
		const CRect r = toPixels (CRect (x, tops[i], x + width, bottoms[i]));
		if (r.isEmpty ())
			continue;
		// A column on whole pixels: each row is one run at the row's coverage, and the rows
		// between the first and the last are covered whole. Anything else as drawRect fills it.
		if (r.left != std::floor (r.left) || r.right != std::floor (r.right))
		{
			fillAlignedRect (r, color);
			continue;
		}
		const int x0 = std::max (floorToInt (r.left), clipLeft);
		const int x1 = std::min (ceilToInt (r.right), clipRight);
		const int y0 = std::max (floorToInt (r.top), static_cast<int> (state.clip.top));
		const int y1 = std::min (ceilToInt (r.bottom), static_cast<int> (state.clip.bottom));
		if (x0 >= x1 || y0 >= y1)
			continue;
		const auto run = static_cast<size_t> (x1 - x0);
		const int fullTop = std::max (ceilToInt (r.top), y0);
		const int fullBottom = std::min (floorToInt (r.bottom), y1);
		for (int y = y0; y < std::min (fullTop, y1); ++y)
			blendRun (target.row (y) + x0, run, color, overlap (y, r.top, r.bottom), true);
		if (fullTop < fullBottom)
			whole.push_back ({fullTop, fullBottom, x0, x1});
		for (int y = std::max (fullBottom, fullTop); y < y1; ++y)
			blendRun (target.row (y) + x0, run, color, overlap (y, r.top, r.bottom), true);
	}
	fillWholeRows (whole, color);
}

void CDrawContext::fillWholeRows (const std::vector<WholeRows>& columns, const CColor& color)
{
	if (columns.empty ())
		return;
	const int clipLeft = static_cast<int> (state.clip.left);
	const int clipRight = static_cast<int> (state.clip.right);
	// A sweep down the rows: a set of the pixels of the row that columns cover, changed where a
	// column starts or ends, and filled as runs of neighbours. The changes are put in row order
	// by counting how many each row has.
	struct Change
	{
		int row;
		int x0;
		int x1;
		bool starts;
	};
	int firstRow = columns.front ().top;
	int endRow = columns.front ().bottom;
	for (const WholeRows& column : columns)
	{
		firstRow = std::min (firstRow, column.top);
		endRow = std::max (endRow, column.bottom);
	}
	std::vector<size_t> rowStart (static_cast<size_t> (endRow - firstRow) + 2, 0);
	for (const WholeRows& column : columns)
	{
		++rowStart[static_cast<size_t> (column.top - firstRow) + 1];
		++rowStart[static_cast<size_t> (column.bottom - firstRow) + 1];
	}
	for (size_t row = 1; row < rowStart.size (); ++row)
		rowStart[row] += rowStart[row - 1];
	std::vector<Change> changes (2 * columns.size ());
	for (const WholeRows& column : columns)
	{
		changes[rowStart[static_cast<size_t> (column.top - firstRow)]++] = {column.top, column.x0, column.x1, true};
		changes[rowStart[static_cast<size_t> (column.bottom - firstRow)]++] = {column.bottom, column.x0, column.x1, false};
	}
	using Word = uint64_t;
	constexpr int kBits = 64;
	std::vector<Word> covered (static_cast<size_t> (clipRight - clipLeft + kBits - 1) / kBits, 0);
	auto mark = [&covered, clipLeft] (int x0, int x1, bool set) {
		for (int x = x0 - clipLeft; x < x1 - clipLeft;)
		{
			const int bit = x % kBits;
			const int span = std::min (kBits - bit, x1 - clipLeft - x);
			const Word bits = (span == kBits ? ~Word (0) : ((Word (1) << span) - 1)) << bit;
			Word& word = covered[static_cast<size_t> (x / kBits)];
			word = set ? (word | bits) : (word & ~bits);
			x += span;
		}
	};
	// The next pixel at or after x that is covered (wanted true) or not, or the end.
	const int end = clipRight - clipLeft;
	auto next = [&covered, end] (int x, bool wanted) {
		while (x < end)
		{
			const Word word = wanted ? covered[static_cast<size_t> (x / kBits)] : ~covered[static_cast<size_t> (x / kBits)];
			const Word ahead = word >> (x % kBits);
			if (ahead != 0)
				return std::min (end, x + __builtin_ctzll (ahead));
			x = (x / kBits + 1) * kBits;
		}
		return end;
	};
	const bool opaque = color.alpha == 255;
	const uint32_t packed = PixelBuffer::pack (color);
	const BlendTable& table = tableFor (color, 1.f);
	size_t change = 0;
	while (change < changes.size ())
	{
		const int row = changes[change].row;
		for (; change < changes.size () && changes[change].row == row; ++change)
			mark (changes[change].x0, changes[change].x1, changes[change].starts);
		const int rowEnd = change < changes.size () ? changes[change].row : row;
		for (int y = row; y < rowEnd; ++y)
		{
			uint32_t* pixels = target.row (y) + clipLeft;
			for (int x0 = next (0, true); x0 < end;)
			{
				const int x1 = next (x0, false);
				if (opaque)
					std::fill (pixels + x0, pixels + x1, packed);
				else
				{
					// Under a fill lie long runs of one colour (a background): each is looked up once.
					uint32_t before = ~pixels[x0];
					uint32_t after = 0;
					for (uint32_t* pixel = pixels + x0; pixel != pixels + x1; ++pixel)
					{
						if (*pixel != before)
						{
							before = *pixel;
							after = before;
							table.apply (after, color);
						}
						*pixel = after;
					}
				}
				x0 = next (x1, true);
			}
		}
	}
}

void CDrawContext::blendRun (uint32_t* first, size_t count, const CColor& color, double coverage, bool tabled)
{
	uint32_t* const end = first + count;
	if (coverage >= 1. && color.alpha == 255)
	{
		std::fill (first, end, PixelBuffer::pack (color));
		return;
	}
	if (!(coverage > 0.))
		return;
	const auto cover = static_cast<float> (coverage);
	// Over opaque pixels each channel's result depends on that channel alone: a table made by
	// blend itself gives its very results. Worth making for whole pixels of a large fill or for a
	// long run; partial pixels at the edges vary too much.
	if (!((tabled && coverage >= 1.) || count >= 2 * kTableCost))
	{
		for (uint32_t* pixel = first; pixel != end; ++pixel)
			PixelBuffer::blend (*pixel, color, cover);
		return;
	}
	const BlendTable& table = tableFor (color, cover);
	for (uint32_t* pixel = first; pixel != end; ++pixel)
		table.apply (*pixel, color);
}

bool CDrawContext::tableHolds (const CColor& color, float coverage) const
{
	return overOpaque.valid && overOpaque.color == PixelBuffer::pack (color) && overOpaque.coverage == coverage;
}

const CDrawContext::BlendTable& CDrawContext::tableFor (const CColor& color, float coverage)
{
	const uint32_t packed = PixelBuffer::pack (color);
	if (tableHolds (color, coverage))
		return overOpaque;
	overOpaque.valid = true;
	overOpaque.color = packed;
	overOpaque.coverage = coverage;
	for (uint32_t level = 0; level < 256; ++level)
	{
		uint32_t grey = 0xFF000000u | (level << 16) | (level << 8) | level;
		PixelBuffer::blend (grey, color, coverage);
		overOpaque.alpha = grey & 0xFF000000u;
		overOpaque.red[level] = static_cast<uint8_t> (grey >> 16);
		overOpaque.green[level] = static_cast<uint8_t> (grey >> 8);
		overOpaque.blue[level] = static_cast<uint8_t> (grey);
	}
	return overOpaque;
}

void CDrawContext::drawRect (const CRect& rect, CDrawStyle style)
{
	const CRect r = toPixels (rect);
	if (style != kDrawStroked)
		fillAlignedRect (r, state.fillColor);
	if (style == kDrawFilled)
		return;
	const double w = lineWidthInPixels ();
	if (w * 2. >= r.getWidth () || w * 2. >= r.getHeight ())
	{
		fillAlignedRect (r, state.frameColor);
		return;
	}
	fillAlignedRect ({r.left, r.top, r.right, r.top + w}, state.frameColor);
	fillAlignedRect ({r.left, r.bottom - w, r.right, r.bottom}, state.frameColor);
	fillAlignedRect ({r.left, r.top + w, r.left + w, r.bottom - w}, state.frameColor);
	fillAlignedRect ({r.right - w, r.top + w, r.right, r.bottom - w}, state.frameColor);
}

void CDrawContext::drawRoundRect (const CRect& rect, CCoord radius, CDrawStyle style)
{
	const CRect r = toPixels (rect);
	if (r.isEmpty ())
		return;
	auto clampRadius = [] (const CRect& shape, double wanted) {
		return std::clamp (wanted, 0., std::min (shape.getWidth (), shape.getHeight ()) / 2.);
	};
	if (style != kDrawStroked)
	{
		const double rr = clampRadius (r, radius * scale);
		fillShape (r, state.fillColor, [&] (double x, double y) { return roundRectDistance (x, y, r, rr); });
	}
	if (style == kDrawFilled)
		return;
	const double half = lineWidthInPixels () / 2.;
	CRect centreLine = r;
	centreLine.inset (half, half);
	if (centreLine.isEmpty ())
		return;
	const double rr = clampRadius (centreLine, radius * scale - half);
	fillShape (r, state.frameColor, [&] (double x, double y) {
		return std::abs (roundRectDistance (x, y, centreLine, rr)) - half;
	});
}

void CDrawContext::drawEllipse (const CRect& rect, CDrawStyle style)
{
	drawArc (rect, 0., 360., style);
}

void CDrawContext::drawArc (const CRect& rect, double startAngle, double endAngle, CDrawStyle style)
{
	const CRect r = toPixels (rect);
	if (r.isEmpty () || !std::isfinite (startAngle) || !std::isfinite (endAngle))
		return;
	const Sweep sweep (startAngle, endAngle);
	const CPoint centre = r.getCenter ();
	if (style != kDrawStroked)
	{
		const CPoint edgeA = sweep.pointOn (r, sweep.start);
		const CPoint edgeB = sweep.pointOn (r, sweep.start + sweep.span);
		fillShape (r, state.fillColor, [&] (double x, double y) {
			const double inEllipse = ellipseDistance (x, y, r);
			if (sweep.full)
				return inEllipse;
			const double toEdge =
			    std::min (segmentDistance (x, y, centre, edgeA), segmentDistance (x, y, centre, edgeB));
			const double inSector = sweep.contains (x, y, centre) ? -toEdge : toEdge;
			return std::max (inEllipse, inSector);
		});
	}
	if (style == kDrawFilled)
		return;
	const double half = lineWidthInPixels () / 2.;
	CRect centreLine = r;
	centreLine.inset (half, half);
	if (centreLine.isEmpty ())
		return;
	const CPoint endA = sweep.pointOn (centreLine, sweep.start);
	const CPoint endB = sweep.pointOn (centreLine, sweep.start + sweep.span);
	fillShape (r, state.frameColor, [&] (double x, double y) {
		if (sweep.contains (x, y, centre))
			return std::abs (ellipseDistance (x, y, centreLine)) - half;
		return std::min (length (x - endA.x, y - endA.y), length (x - endB.x, y - endB.y)) - half;
	});
}

void CDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
	const CPoint a = toPixels (from);
	const CPoint b = toPixels (to);
	const double half = lineWidthInPixels () / 2.;
	const CRect bounds (std::min (a.x, b.x) - half, std::min (a.y, b.y) - half, std::max (a.x, b.x) + half,
	                    std::max (a.y, b.y) + half);
	fillShape (bounds, state.frameColor,
	           [&] (double x, double y) { return segmentDistance (x, y, a, b) - half; });
}

void CDrawContext::drawString (const std::string& utf8Text, const CRect& rect, CHoriTxtAlign align)
{
	const auto font = TrueTypeFont::forDesc (state.font);
	if (!font || utf8Text.empty ())
		return;
	const std::u32string text = decodeUTF8 (utf8Text);
	const CCoord size = state.font.getSize () * scale;
	const CRect r = toPixels (rect);
	const CCoord width = font->measure (text, size);
	CCoord x = r.left;
	if (align == kCenterText)
		x = r.left + (r.getWidth () - width) / 2.;
	else if (align == kRightText)
		x = r.right - width;
	const CCoord ascent = font->ascent (size);
	const CCoord baseline = r.top + (r.getHeight () - (ascent + font->descent (size))) / 2. + ascent;
	CRect clip (std::round (r.left), std::round (r.top), std::round (r.right), std::round (r.bottom));
	clip.bound (state.clip);
	font->draw (target, clip, x, baseline, text, size, state.fontColor);
}

CCoord CDrawContext::getStringWidth (const std::string& utf8Text)
{
	const auto font = TrueTypeFont::forDesc (state.font);
	return font ? font->measure (decodeUTF8 (utf8Text), state.font.getSize ()) : 0.;
}

std::string CDrawContext::fitString (const std::string& utf8Text, CCoord width)
{
	if (getStringWidth (utf8Text) <= width)
		return utf8Text;
	const std::u32string letters = decodeUTF8 (utf8Text);
	const auto cut = [&letters] (std::size_t count) { return encodeUTF8 (letters.substr (0, count)) + "\u2026"; };
	// The most letters that fit with the ellipsis (none at all where not even it fits).
	std::size_t fits = 0;
	std::size_t tooMany = letters.size ();
	while (tooMany - fits > 1)
	{
		const std::size_t middle = (fits + tooMany) / 2;
		if (getStringWidth (cut (middle)) <= width)
			fits = middle;
		else
			tooMany = middle;
	}
	return cut (fits);
}

void CDrawContext::drawBitmap (const CBitmap& bitmap, const CRect& rect, const CPoint& offset, float alpha)
{
	const PixelBuffer& source = bitmap.getPixels ();
	const CRect r = toPixels (rect);
	const int left = floorToInt (std::round (r.left));
	const int top = floorToInt (std::round (r.top));
	const int srcX = floorToInt (std::round (offset.x));
	const int srcY = floorToInt (std::round (offset.y));
	// Only the part of the bitmap that the rectangle shows: filtering never reaches past it (the
	// other state of a two-state image, say).
	const int right = floorToInt (std::round (r.right));
	const int bottom = floorToInt (std::round (r.bottom));
	CRect shown (srcX, srcY, srcX + std::round ((right - left) / scale), srcY + std::round ((bottom - top) / scale));
	shown.bound (CRect (0, 0, source.getWidth (), source.getHeight ()));
	if (shown.isEmpty ())
		return;
	CRect dest (left, top, right, bottom);
	dest.bound (state.clip);
	for (int y = static_cast<int> (dest.top); y < static_cast<int> (dest.bottom); ++y)
	{
		// Device pixel centres mapped back into the bitmap; at scale 1 they hit pixel centres.
		const double sy = srcY + (y + 0.5 - top) / scale - 0.5;
		if (sy < shown.top - 0.5 || sy >= shown.bottom - 0.5)
			continue;
		uint32_t* row = target.row (y);
		for (int x = static_cast<int> (dest.left); x < static_cast<int> (dest.right); ++x)
		{
			const double sx = srcX + (x + 0.5 - left) / scale - 0.5;
			if (sx < shown.left - 0.5 || sx >= shown.right - 0.5)
				continue;
			PixelBuffer::blend (row[x], sampleBilinear (source, shown, sx, sy), alpha);
		}
	}
}

} // namespace VSTGUI
