// Whether a conversion's output holds every stream it should, each as long as it should. An
// encoder can end with code 0 and a file that lost its sound, whose pictures stop seconds before
// the sound, or that stops early as a whole (a demuxer that lost its way): such a job does not
// read "Finished". A source whose header claims more than it holds (a TV recording whose times
// jump, a download cut short) is converted whole as far as it goes: its job finishes, with a
// note that the source ends early.
//
// Contract:
// - PartExpectedSeconds: the seconds the output of a part should last, from the part's range
//   text (" -ss S", " -endpos D" as the tools get them) and the source's identified length in
//   seconds: the length after the start, or the range when that is shorter. -1 (unknown) for a
//   chapter range, a source of unknown length (0 or less), or nothing left after the start.
// - LastsTooShort: Lasts is more than OutputShortSlackSeconds AND more than OutputShortSlackShare
//   of Expected less than Expected (an encoder's last pictures and a container's rounding stay
//   within either). False when Expected is unknown (0 or less).
// - TStreamLengths: how long the output's pictures and its sound last, each from the output's
//   first packet to the end of that stream's last packet (the longest stream of each kind);
//   -1 for a kind the output does not hold.
// - TPacketSpans reads the lines of the packet probe (PacketProbeArguments: one line a packet,
//   "video,PTS,DTS,DURATION" or "audio,..."), one at a time; any other line is passed over. The
//   packets' own times are read, never a length a header states, so an output whose header
//   lies is measured as it plays.
// - WantedStreams: the kinds of stream an output must hold: pictures unless its options make a
//   sound-only file ("-of rawaudio", "-vn"), sound when the source has sound and the options do
//   not leave it out ("-nosound", "-an").
// - LastsTooLong: Lasts is more than OutputLongSlackSeconds longer than Expected, whatever the
//   length (a copied stream that ignored the trim: 10 s of sound under a 4 s part; a file whose
//   every second came out late: 62.96 s of a 60 s source). No right file of the real tools
//   comes near it: their streams end within a few tenths of a second of their sources'. False
//   when Expected is unknown.
// - JudgeStreamLengths: the verdict on one output, from the measured lengths, the length each
//   kind of stream should have by the source's own stream of that kind, cut to the part (Expected,
//   -1 unknown; the one-number form gives every kind the same) and how far the tool read (Reach:
//   its last progress position in the output's time, -1 unknown). What the source really holds
//   (Held) is the farther of Reach and the longest wanted stream. The source ends early when
//   Reach is known and Held falls short (as LastsTooShort) of the shortest wanted stream's
//   Expected: every stream was cut there, and each is judged against its Expected cut to Held;
//   Note says "the source ends early: it holds 0:00:09 of 22:13:24". It ends early too when the
//   part's length by the source's one (header) length (ClaimedSeconds, -1 unknown) is known, every
//   wanted kind's Expected is Measured, the farthest Measured Expected of any kind falls short of
//   the claim (as LastsTooShort), and so does Held (a cut-off AVI whose header still says 10 s,
//   whose streams hold 6 s): the note tells Held of ClaimedSeconds, each stream is judged against
//   its own Expected. Otherwise each stream is judged against its own Expected (a source whose
//   pictures end before its sound keeps its streams' lengths), and against Held where no Expected
//   is known. A wanted stream that is missing ("the output has no sound (it should last
//   0:00:29)"), lasts too short ("the pictures last 0:00:20 of 0:00:29") or too long ("the sound
//   lasts 0:00:10 of 0:00:04") is a Fault (several joined by "; "). For a kind whose Expected is
//   not Measured (the source's one length, a header's claim), the too-long bound grows by as far
//   as the tool read past the longest Expected (a header that claims less than the source
//   holds); a kind measured from the source's own stream keeps the bound. Ends is the end of the
//   output's longest stream (-1 when it holds none). Reach is ReachSeconds held to the farthest
//   Target of the wanted kinds where each of them is Measured: a tool tells its position on the
//   source's pictures' clock, so a sound-alone file of a source whose sound ends before its
//   pictures ends where that sound does, not where the tool's position got to; else ReachSeconds
//   as given. The two lengths of a Fault or a Note are told as LengthPairTexts.
// - LengthPairTexts: two lengths (0 or more) told side by side ("0:00:20" and "0:00:29"), each
//   in whole seconds, or both to the tenth ("0:00:11.6" and "0:00:10.0") where the whole seconds
//   would mislead: the gap they show is off the gap to the tenth by more than 0.2 s and by more
//   than a twentieth of it (11.6 s of 10 s is not "0:00:12 of 0:00:10"), or it is a second or
//   none, the checks' own slack, where the gap to the tenth differs (11.2 s of 10 s is not
//   "0:00:11 of 0:00:10").
// - PartStreamTargets: the length each kind of stream of a part should have, and which of them
//   are measured from the source's own stream (Measured). Told first: what the tool that read the
//   part measured of the source's own streams within it (a DVD title's, whose sound may end before
//   or run past its pictures; -1 for a kind not told), measured. Else the source's own stream's
//   length (Own, measured) cut to the part as PartExpectedSeconds cuts; else the source's one
//   length (SourceSeconds) so cut, not measured.
// - ReadToldTitleStreams: a line of the tool adapter that tells what a DVD title's own streams hold
//   of the range it reads ("quelvo3 tool adapter: title streams: pictures 7.80 s, sound 6.61 s",
//   -1 for a kind it does not know) into Told; false, Told untouched, for any other line.
// - MeasureStreamLengths: the output file's stream lengths, read by ffprobe (found on PATH)
//   through the main runner's settings, under the crop watchdog (a silent probe is killed);
//   Stop and Skip reach it as every tool run. Why ("ffprobe is not installed", "ffprobe read
//   no packets from it", ...) is set when nothing could be measured.
// - ReadSourceStreamLengths: how long a source file's pictures and sound last each, measured as
//   an output's are: by the streams' own lengths and starts (SourceProbeArguments), or by its
//   packets as MeasureStreamLengths reads them where the container does not tell a stream's
//   length; for a source whose identification did not read them. Run as MeasureStreamLengths,
//   Why set when nothing could be read.
// - The check only judges: it never removes a file (the driver keeps an output it fails).
#pragma once

#include "core/SourceLength.h"
#include "platform/rtl/System.h"

constexpr double OutputShortSlackSeconds = 1.0;
constexpr double OutputShortSlackShare = 0.05;
constexpr double OutputLongSlackSeconds = 1.0;

double PartExpectedSeconds(const String& PartText, double SourceSeconds);
bool LastsTooShort(double LastsSeconds, double ExpectedSeconds);
bool LastsTooLong(double LastsSeconds, double ExpectedSeconds);

String PacketProbeArguments();

class TPacketSpans {
public:
  void Take(const String& Line);
  bool Any() const { return FAny; }
  TStreamLengths Lengths() const;

private:
  bool FAny = false;
  double FStart = 0;
  double FEnd[2] = {-1, -1};  // pictures, sound: the latest packet end
  bool FSeen[2] = {false, false};
};

struct TStreamWants {
  bool Pictures = true;
  bool Sound = true;
};
TStreamWants WantedStreams(const String& Options, bool SourceHasSound);

struct TLengthVerdict {
  String Fault;            // "" when every wanted stream is whole
  String Note;             // "" unless the source ends early
  TStreamLengths Targets;  // the length each wanted stream was judged against (-1: none)
  double Ends = -1;        // where the output's longest stream ends (-1: none measured)
  double Reach = -1;       // how far the tool read, as far as the output's streams go (-1: unknown)
};
struct TLengthPairTexts {
  String First, Second;
};
TLengthPairTexts LengthPairTexts(double FirstSeconds, double SecondSeconds);

TLengthVerdict JudgeStreamLengths(const TStreamLengths& Lasts, const TStreamLengths& Expected, double ReachSeconds,
                                  const TStreamWants& Wants, const TStreamWants& Measured, double ClaimedSeconds = -1);
TLengthVerdict JudgeStreamLengths(const TStreamLengths& Lasts, double ExpectedSeconds, double ReachSeconds,
                                  const TStreamWants& Wants);

TStreamLengths PartStreamTargets(const String& PartText, double SourceSeconds, const TStreamLengths& Own,
                                 const TStreamLengths& Told, TStreamWants& Measured);
bool ReadToldTitleStreams(const String& Line, TStreamLengths& Told);

TStreamLengths MeasureStreamLengths(const String& File, String& Why);
TStreamLengths ReadSourceStreamLengths(const String& File, String& Why);
