// The length check of one part's output as the conversion driver asks it: the output's streams
// measured, each held against the same stream of the job's source (OutputLength.h), where the
// source's streams are measured as the output's are.
//
// Contract:
// - SourceHasSound: the source row names a sound format or codec, or lists sound tracks.
// - SourceStreamLengths: how long the pictures and the sound of source row S last each, as the
//   row keeps them (-1 for a kind not known). A source file (an absolute path to a file of a
//   "VIDEO" row) whose row keeps neither has them read once, by the first check that needs them
//   (ReadSourceStreamLengths: its streams' own lengths, or its packets where the container tells
//   none), and the row keeps them; not while Stop or Skip is pressed. Where they cannot be read
//   the log says why.
// - PartExpectedStreams: the length each kind of stream of a part should have: the source's
//   own stream's, cut to the part; the source's one length (its row's length column) for a kind
//   whose own length is not known; what the tool that read the part told of the source's own
//   streams within it (Told: a DVD title's, ReadToldTitleStreams) before either (PartStreamTargets).
// - OutputLengthVerdict: the verdict on the output of a part (PartText, Options as the job has
//   them) of source row S whose tool last reported the position Reach (-1: none) and told Told
//   of the source's own streams within the part (-1 each: nothing told): the output is
//   measured (MeasureStreamLengths) through Output.Reached and named by Output.Known; where
//   nothing can be measured the log says why and the verdict is empty (Ends -1). A kind whose
//   length the source's own stream gives is judged within the fixed bound however far the tool
//   read. The log notes a check that knew no length for the output.
#pragma once

#include "core/JobPath.h"
#include "core/OutputLength.h"

bool SourceHasSound(int S);
TStreamLengths SourceStreamLengths(int S);
TStreamLengths PartExpectedStreams(const String& PartText, int S, const TStreamLengths& Own, const TStreamLengths& Told,
                                   TStreamWants& Measured);
TLengthVerdict OutputLengthVerdict(const TJobPath& Output, const String& PartText, const String& Options, int S,
                                   double Reach, const TStreamLengths& Told = {});
