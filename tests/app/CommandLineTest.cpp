/*
 * Checks ReadCommandLine case by case against a table of argument lists, the action each should
 * give and the names each should hand on. The cases fix the rules: the first option decides the
 * action, the first "--" ends options and is dropped, and names starting with a dash or holding
 * quotes, backslashes, line breaks or spaces pass unchanged and in order.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLineCase {
  const char* Name;
  std::vector<const char*> Args;  // without the program's own name
  TCommandLineAction Action;
  std::vector<String> Names;
};

// Each Name becomes the test's name through the generator on the last line, so names must stay
// unique identifiers.
const TLineCase LineCases[] = {
    {"NoArguments", {}, TCommandLineAction::Run, {}},
    {"NamesInOrder", {"/v/b.avi", "/v/a.avi", "/media/dvd"}, TCommandLineAction::Run, {"/v/b.avi", "/v/a.avi", "/media/dvd"}},
    {"Version", {"--version"}, TCommandLineAction::ShowVersion, {}},
    {"HelpAfterAName", {"/v/a.avi", "--help"}, TCommandLineAction::ShowHelp, {}},
    {"FirstOptionCounts", {"--help", "--version"}, TCommandLineAction::ShowHelp, {}},
    {"DoubleDashEndsOptions", {"--", "--version", "--help"}, TCommandLineAction::Run, {"--version", "--help"}},
    {"DoubleDashIsNotHandedOn", {"/v/a.avi", "--", "/v/b.avi"}, TCommandLineAction::Run, {"/v/a.avi", "/v/b.avi"}},
    {"SecondDoubleDashIsAName", {"--", "--"}, TCommandLineAction::Run, {"--"}},
    {"DashNamesAreNames", {"-x.avi", "--versions", "-", "./--help"}, TCommandLineAction::Run, {"-x.avi", "--versions", "-", "./--help"}},
    {"HardNamesUnchanged", {"a \"b\".avi", "c\\d.avi", "e\nf.avi", " g.avi "}, TCommandLineAction::Run,
     {"a \"b\".avi", "c\\d.avi", "e\nf.avi", " g.avi "}},
};

class TCommandLineTest : public testing::TestWithParam<TLineCase> {};

TEST_P(TCommandLineTest, ReadsTheLine)
{
  const TLineCase& Case = GetParam();
  // The program's own name comes first, so that the arguments reach ReadCommandLine as main would
  // receive them.
  std::vector<const char*> Argv{"quelvo3"};
  Argv.insert(Argv.end(), Case.Args.begin(), Case.Args.end());
  const TCommandLine Line = ReadCommandLine(static_cast<int>(Argv.size()), Argv.data());
  EXPECT_EQ(Line.Action, Case.Action);
  // An option's action hands on no names, even when names came before it (HelpAfterAName).
  EXPECT_EQ(Line.Names, Case.Names);
}

INSTANTIATE_TEST_SUITE_P(Cases, TCommandLineTest, testing::ValuesIn(LineCases),
                         [](const testing::TestParamInfo<TLineCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
