// A folder typed by hand: where it starts decides what it names.
#include <gtest/gtest.h>

#include "core/TypedFolder.h"

namespace {

TEST(TypedFolder, APathIsTakenOnlyWhenItSaysWhereItStarts)
{
  // Each row gives the typed text, the home folder and the expected folder; "~" expands only alone
  // or before "/", so "~/films" with home "/" gives "/films", and an empty home refuses it.
  const struct {
    const char* Typed;
    const char* Home;
    const char* Folder;  // "" when refused
  } Cases[] = {
      {"/media/films", "/home/u", "/media/films"},
      {"/", "/home/u", "/"},
      {"/a b/-c \"d\"\\e", "/home/u", "/a b/-c \"d\"\\e"},
      {"~", "/home/u", "/home/u"},
      {"~/", "/home/u", "/home/u/"},
      {"~/tilde/", "/home/u", "/home/u/tilde/"},
      {"~/~/x", "/home/u", "/home/u/~/x"},
      {"~/films", "/", "/films"},
      {"~", "/", "/"},
      {"~/films", "", ""},
      {"relout", "/home/u", ""},
      {"./relout", "/home/u", ""},
      {"../relout", "/home/u", ""},
      {"~anna/films", "/home/u", ""},
      {"~films", "/home/u", ""},
      {" /media", "/home/u", ""},
      {"-o", "/home/u", ""},
      {"", "/home/u", ""},
  };
  for (const auto& C : Cases) {
    // Why starts non-empty so an accepted path must clear it.
    String Why = "left from before";
    EXPECT_EQ(TypedFolderPath(C.Typed, C.Home, Why), C.Folder) << '"' << C.Typed << "\" in " << C.Home;
    if (*C.Folder) {
      EXPECT_EQ(Why, "") << C.Typed;
    } else {
      // rfind with start 0 returns 0 only when the notice begins with the quoted typed text and
      // "is no full path".
      EXPECT_EQ(Why.rfind("\"" + String(C.Typed) + "\" is no full path", 0), 0u) << Why;
      EXPECT_NE(Why.find("\"~/\""), String::npos) << "the notice says how to type a folder: " << Why;
    }
  }
}

}  // namespace
