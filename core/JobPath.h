// A file or folder of a running conversion job under its two names. Known is the path the user
// knows: the one shown in the job list, the log, the reasons, the playlist and the history.
// Reached is the form through which the program and its tools reach it: where a folder the job
// holds open holds it, the held form (platform/os/HeldFolder.h: "/proc/<pid>/fd/<n>/..."), which
// a link swapped in for the folder cannot divert; else the same path.
//
// The driver's rule: a path of the job is made a TJobPath once, where the driver makes it, and
// from then on Reached goes only into tool command lines and file routines, Known only into
// texts a person reads. Neither is made from the other anywhere else.
#pragma once

#include "platform/rtl/System.h"

struct TJobPath {
  String Known;
  String Reached;
};
