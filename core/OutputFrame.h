// The frame a job writes and the picture inside it. Pure arithmetic over numbers; the driver
// (qv_convert.h) reads the cells and writes the texts.
//
// The picture, W x H display pixels, is fitted to the device's screen (to its width, or to its
// height when that is too high); the frame is that fit with each side raised to a multiple of
// 16, or the screen's side where the raised side is above 95 % of it. Players of these devices
// play such frames (or their screen's size) only, so the frame keeps that size, and the picture
// keeps its shape inside it: where the aligned frame has another shape, black bars fill the rest
// (mencoder's "expand", ffmpeg's "pad"). The picture's sides are even and never beyond the frame.
//
// Contract:
// - Frame: the aligned fit; the screen with black bars asked for or on a "to MPEG" device, with a
//   stretch asked for (the picture stretched to it), for a DVD frame and for H.263 (which encodes
//   its standard frames only); a picture kept at its own size ("noscale") gets the frame of its
//   size raised to 16, no larger than the aligned fit.
// - Picture: the fit in even sides; the picture's own size when kept; in a DVD frame the shape of
//   the 4:3 or 16:9 flag in the frame's pixels; in H.263's frame pixels of 12:11.
// - ScaleFilter: "scale=" P "," and, where the frame differs from the picture or is the screen
//   by the black-bar rule, "expand=" F ",". PadFilter: "scale=" P ",pad=" F ":" x ":" y
//   ",setsar=1" centred at even offsets, "" where the picture is the frame.
#pragma once

#include "platform/rtl/System.h"

enum class TFrameRule {
  Fit,       // the aligned fit
  Screen,    // the screen, black bars around the picture ("Add black bars", a "to MPEG" device)
  Stretch,   // the screen, the picture stretched to it
  DvdFrame,  // the DVD frame (the screen), flagged 4:3 or 16:9
  H263Frame  // H.263's standard frame (the screen), of 12:11 pixels
};

struct TFrameInput {
  int W = 0, H = 0;              // the picture in display pixels (cropped, turned)
  int ScreenW = 0, ScreenH = 0;  // the device's screen
  bool KeepSize = false;         // "noscale": the picture keeps its size where it fits the frame
  TFrameRule Rule = TFrameRule::Fit;
  bool WideDvdFlag = false;      // for a DVD frame: flagged 16:9 (else 4:3)
};

struct TOutputFrame {
  int FitW = 0, FitH = 0;          // the picture fitted to the screen
  int AlignedW = 0, AlignedH = 0;  // that fit raised to 16 (or snapped to the screen)
  int PictureW = 0, PictureH = 0;  // the scaled picture
  int FrameW = 0, FrameH = 0;      // the frame around it
  bool KeepSize = false;           // the picture kept its own size ("noscale" held)
  bool ExpandAlways = false;       // the black-bar rule writes "expand" even around a whole frame

  bool HasBars() const { return PictureW != FrameW || PictureH != FrameH; }
  String ScaleFilter() const;
  String PadFilter() const;
};

// A picture or screen side not above 0 gives all sizes 0 (the driver refuses such jobs first).
TOutputFrame ComputeOutputFrame(const TFrameInput& In);
