// The shape and the turn of a source's picture as ffprobe reads them. The player shows a
// picture of non-square pixels at its display size only once it has decoded a picture (its
// first video-output line names the stored size), and it never reads the turn that a phone
// writes into an MP4 track's matrix. ffprobe gives both from the stream and the container.
//
// The turn is kept in the source row as the clockwise quarter turns in degrees that make the
// picture upright ("90", "180", "270"; empty for none).
#pragma once

#include "platform/rtl/System.h"

struct TProbedShape {
  int Width = 0, Height = 0;   // the stored size; 0 when the probe gave none
  int SarNum = 0, SarDen = 0;  // the pixel shape; 0 when the stream has none
  int Turn = 0;                // clockwise degrees that make the picture upright: 0, 90, 180 or 270
};

// Whether the container the player read with that demuxer (its "ID_DEMUXER" value) can store a
// turn: the MP4 and QuickTime family, which the player reads natively ("mov") or through
// libavformat ("lavf", "lavfpref"; the container is not named then), and an unknown demuxer.
// The player's own AVI, ASF, Ogg, Real and MPEG demuxers read containers that store none.
bool DemuxerMayStoreTurn(const String& Demuxer);

// The shape of the first picture stream (a cover picture is none) from the "-of compact" lines
// of identification's ffprobe run (SourceProbeArguments, SourceLength.h). The turn comes from
// the stream's display matrix ("rotation", counter-clockwise degrees) or else its "rotate" tag
// (clockwise degrees), to the nearest quarter turn.
TProbedShape ReadProbedShape(const String& ProbeOutput);

// The display size of a picture of Width x Height stored pixels whose whole frame shows at
// DisplayAspect (width over height): the side the shape makes longer grows, as the player's
// prescaling does. False (the sizes untouched) when any value is not positive.
bool DisplaySizeFor(int Width, int Height, double DisplayAspect, int& DisplayWidth, int& DisplayHeight);

// The display aspect of a probed shape (its stored size with its pixel shape); 0 when the
// probe gave no size or pixel shape.
double ProbedDisplayAspect(const TProbedShape& Shape);

// Whether two shapes (width over height) differ by more than Fraction of the first.
bool ShapesDiffer(double A, double B, double Fraction);

// The turn as the source row keeps it, and back: only "90", "180" and "270" are turns.
String TurnCellText(int Turn);
int TurnOfCell(const String& Cell);
inline bool QuarterTurn(int Turn) { return Turn == 90 || Turn == 270; }

// mencoder's filters that turn the picture upright, each followed by a comma ("" for no turn).
String MencoderTurnFilter(int Turn);
