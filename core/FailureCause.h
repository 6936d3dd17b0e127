// Why a tool that ended with an error code failed, where the cause lies outside the tool: its
// source is gone or cannot be read, or the output folder is gone or cannot be written. The
// tool's own words for these ("File not found", "cannot make the temporary folder") differ from
// tool to tool and say nothing the job list can show; the job's status leads with the cause.
//
// Contract:
// - ToolFailureCause answers "" when the source and the folder are fine, else one reason that
//   starts with one of the leads below and names the path and the system's words for it:
//     "the source is missing: "            nothing stands at SourcePath
//     "the source cannot be read: "        it is a file this user may not read
//     "the output folder is missing: "     nothing (or no folder) stands at OutFolder
//     "the output folder cannot be written: "   a folder in which no file can be made
//                                          (no permission, a read-only volume)
//   The source is asked first: a missing source explains the failure whatever the folder.
// - An empty SourcePath (a disc read by its device) and a source that is a folder (a DVD's
//   VIDEO_TS) are not judged; an empty OutFolder is not judged.
// - Nothing is opened, made or written: only the file system is asked.
#pragma once

#include "platform/rtl/System.h"

String ToolFailureCause(const String& SourcePath, const String& OutFolder);
