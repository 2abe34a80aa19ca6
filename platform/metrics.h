// One factor scales the whole window system for high-density screens: the
// fonts are rendered at their point size for the scaled resolution (so the
// dialog units follow), and every fixed pixel metric below is multiplied by
// it. Window positions stay in screen pixels. Start-up sets the factor
// before the first window; fonts realized before a change are realized anew
// at their next use, windows already made keep their sizes. At 1 every
// metric is what it always was.
#pragma once

namespace platform {

constexpr double kMinScaleFactor = 0.5;
constexpr double kMaxScaleFactor = 4.0;
constexpr double kReferenceDpi = 96.0;  // the resolution at factor 1

void SetScaleFactor(double factor);  // clamped to the range above
double ScaleFactor();

// A length in pixels at factor 1, scaled and rounded to whole pixels.
int ScaledPixels(int pixels);
// A line's width: as ScaledPixels, but never thinner than one pixel, so
// lines stay crisp and never vanish at factors below 1.
int ScaledLine(int pixels);

// A factor written as a decimal number ("2", "1.5", "0.75") in the range;
// false for anything else, the factor untouched.
bool ParseScaleFactor(const char* text, double* factor);
// The Xft.dpi of an X resource database text (lines "name:\tvalue"); 0 when
// it names none or names nothing sensible.
double DpiFromResources(const char* resources);

// The factor from its sources in order: the command line's text, else the
// environment's (empty counts as unset), else the screen's dpi (0: none),
// else 1. A bad text is refused: badSource names where it came from.
struct ScaleChoice {
    double factor = 1.0;
    const char* badSource = nullptr;  // "--scale" or the variable (PREFIX SCALE) when refused
};
ScaleChoice ChooseScaleFactor(const char* option, const char* environment, double screenDpi);

// The named metrics, in pixels at the current factor.
int BorderWidth();       // a window border, a control's frame, a focus line
int DialogFrameWidth();  // the thick frame of dialogs
int CaptionPadding();    // what a caption adds to the system font's line
int CheckBoxSize();      // check box squares and radio circles
int CheckBoxTextGap();   // between such a box and its label
int ScrollBarWidth();    // a list box's scroll bar, its arrows and thumb
int IconSize();          // the message box's icon
int ListRowIndent();     // a list box row's text from its left edge

}  // namespace platform
