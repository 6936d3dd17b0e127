// The rule for the names of saved device profiles: a name becomes a file name in the profiles
// folder, so it must stay inside it. Usable means: not empty after trimming, no "/" or "\",
// no "..", no control characters, at most 250 bytes with ".prf", and CleanTitle does not clean
// it to nothing.
#pragma once

#include "platform/rtl/System.h"

bool ProfileNameUsable(const String& Name);
// What is wrong with a name, for the user ("it holds control characters (a line break or a tab,
// for example)"), or "" when it is usable.
String ProfileNameFault(const String& Name);
// What makes a device-queue file (a saved profile, the kept device queue) unusable as a queue,
// or "" when it can be loaded: it must be a text grid file (GridFiles.h) of at least the
// columns a device row fills (DeviceTableColCount) and of a title row and at least one device
// row. A missing file is no fault (loading it changes nothing), nor is one that cannot be read or
// is over the size limit: the load leaves those as they are and says so.
String DeviceQueueFileFault(const String& File);
// WorkFolder + "profiles/" + Name + ".prf".
String ProfileFileName(const String& Name);
