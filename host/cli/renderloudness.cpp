/*
 * Measures a render's input and output on two Sides. Each Side feeds interleaved stereo to a
 * whole-signal gated loudness meter and keeps the largest absolute sample. A mono input is first
 * copied into a stereo scratch buffer, so both sides are measured as two channels. print turns
 * each side into one line.
 */
#include "renderloudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kvhost {

namespace {

void printSide (std::ostream& out, const char* name, const std::optional<double>& lufs, double peak)
{
	char text[160];
	if (lufs)
		std::snprintf (text, sizeof (text), "%s: %.1f LUFS integrated", name, *lufs);
	else
		std::snprintf (text, sizeof (text), "%s: no integrated loudness (under 0.4 s above -70 LUFS)", name);
	out << text;
	// A peak of 0 means every sample was zero and log10 would give -inf, so silence is printed
	// apart; a peak of 0.5 prints -6.0 dBFS.
	if (peak > 0.0)
		std::snprintf (text, sizeof (text), ", sample peak %+.1f dBFS\n", 20.0 * std::log10 (peak));
	else
		std::snprintf (text, sizeof (text), ", sample peak -inf dBFS (silence)\n");
	out << text;
}

} // namespace

RenderLoudness::RenderLoudness (double sampleRate) : rate (sampleRate) {}

void RenderLoudness::Side::add (const double* stereo, int64_t frames, double sampleRate)
{
	loudness.feedInterleaved (stereo, static_cast<size_t> (frames), sampleRate);
	// 2 * frames values, so both channels of every frame count toward the peak.
	for (int64_t i = 0; i < 2 * frames; ++i)
		peak = std::max (peak, std::fabs (stereo[i]));
}

void RenderLoudness::add (const double* in, int inputChannels, const double* stereoOutput, int64_t frames)
{
	if (inputChannels == 1)
	{
		// Resized to this block's length, and each mono sample fills both the left and right
		// slots.
		inputStereo.resize (static_cast<size_t> (2 * frames));
		for (int64_t i = 0; i < frames; ++i)
			inputStereo[2 * i] = inputStereo[2 * i + 1] = in[i];
		in = inputStereo.data ();
	}
	input.add (in, frames, rate);
	output.add (stereoOutput, frames, rate);
}

void RenderLoudness::print (std::ostream& out) const
{
	printSide (out, "loudness of the input", input.loudness.lufs (), input.peak);
	printSide (out, "loudness of the output", output.loudness.lufs (), output.peak);
}

} // namespace kvhost
