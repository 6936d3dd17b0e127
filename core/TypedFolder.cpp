/*
 * Returns a typed "/" path unchanged, joins "~" paths to Home, and refuses anything else with ""
 * and Why set.
 */
#include "core/TypedFolder.h"

String TypedFolderPath(const String& Typed, const String& Home, String& Why)
{
  Why.clear();
  if (!Typed.empty() && Typed[0] == '/') return Typed;
  const bool InHome = Typed == "~" || Typed.rfind("~/", 0) == 0;
  if (InHome && !Home.empty()) {
    // A Home of "/" trims to "", so "~" gives "/" and "~/films" gives "/films".
    const String Base = Home.back() == '/' ? Home.substr(0, Home.size() - 1) : Home;
    return Typed == "~" ? (Base.empty() ? String("/") : Base) : Base + Typed.substr(1);
  }
  Why = "\"" + Typed + "\" is no full path of a folder: type one that starts with \"/\", or with \"~/\" for a folder in "
        "your home folder.";
  return "";
}
