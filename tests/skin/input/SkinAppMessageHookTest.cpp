/*
 * Tests the chain of application message filters. Each TskAppMessageHook puts a callback in front
 * of Application->OnMessage and passes messages on through CallNext, so the newest filter runs
 * first and the application's own handler runs last. The fixture makes three hooks whose filters
 * log their index, and Route sends one WM_NULL through whatever OnMessage holds at that moment and
 * returns the log. The tests remove, reinstall and free hooks in different orders and check the
 * route that results, including whether the application's handler comes back once the last filter
 * goes. A last test has two menu hosts hook and unhook out of order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "skin/input/SkinAppMessageHook.h"
#include "skin/input/SkinMenu.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// Three filters that log their name and pass the message on, over an application handler that
// logs "app".
class TAppMessageHookTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    // Set before any hook installs, so this handler is what the chain ends in; "app" in the log
    // means the message reached the end.
    Application->OnMessage = [this](MSG&, bool&) { Log.push_back("app"); };
  }
  void TearDown() override
  {
    // Freeing the hooks happens before OnMessage is cleared; AFreedHookIsNeverCalled shows that
    // freeing a hook takes its filter out of the chain.
    for (auto& Hook : Hooks)
      Hook.reset();
    Application->OnMessage = nullptr;
    TSkinControlTest::TearDown();
  }

  void Install(int Index)
  {
    TskAppMessageHook* Hook = Hooks[Index].get();
    // The filter logs its index and then passes the message on, so a route lists every filter the
    // message crosses, newest first.
    Hook->Install([this, Hook, Index](MSG& Msg, bool& Handled) {
      Log.push_back(std::to_string(Index));
      Hook->CallNext(Msg, Handled);
    });
  }

  // The names the next message passes, in order ("" when nothing handles messages).
  std::vector<String> Route()
  {
    Log.clear();
    // WM_NULL with Handled false; no filter here looks at the message, so the route depends only
    // on the chain.
    MSG Msg{};
    Msg.message = WM_NULL;
    bool Handled = false;
    // With every filter and the application handler gone, OnMessage is empty and the route stays
    // empty.
    if (Application->OnMessage)
      Application->OnMessage(Msg, Handled);
    return Log;
  }

  // One hook for each index Install uses; none of them is in the chain until Install runs.
  std::vector<std::unique_ptr<TskAppMessageHook>> Hooks = [] {
    std::vector<std::unique_ptr<TskAppMessageHook>> H;
    for (int I = 0; I < 3; ++I)
      H.push_back(std::make_unique<TskAppMessageHook>());
    return H;
  }();
  std::vector<String> Log;
};

}  // namespace

TEST_F(TAppMessageHookTest, EachRemovalTakesOutExactlyItsOwnFilter)
{
  using TRoute = std::vector<String>;
  struct TCase {
    const char* Name;
    std::vector<int> Removed;  // after installing 0, 1 and 2
    TRoute Want;
  } const Cases[] = {
      {"none out", {}, {"2", "1", "0", "app"}},
      {"newest first", {2}, {"1", "0", "app"}},
      {"oldest first", {0}, {"2", "1", "app"}},
      {"middle", {1}, {"2", "0", "app"}},
      {"oldest, then newest", {0, 2}, {"1", "app"}},
      {"twice the same", {1, 1}, {"2", "0", "app"}},
      {"all, out of order", {1, 0, 2}, {"app"}},
  };
  // Each case starts with nothing installed and ends by removing all three. Calling Remove on a
  // hook that is already out leaves the route at just "app", as the "twice the same" case also
  // shows.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int I = 0; I < 3; ++I)
      Install(I);
    for (int I : C.Removed)
      Hooks[I]->Remove();
    EXPECT_EQ(Route(), C.Want);
    for (auto& Hook : Hooks)
      Hook->Remove();
    EXPECT_EQ(Route(), TRoute{"app"}) << "the application's handler is back";
  }
}

TEST_F(TAppMessageHookTest, InstallingTwiceKeepsOneEntry)
{
  Install(0);
  Install(1);
  // A second Install of hook 0 adds no second entry and does not move it: it stays behind hook 1
  // in the route.
  Install(0);
  EXPECT_EQ(Route(), (std::vector<String>{"1", "0", "app"}));
  EXPECT_TRUE(Hooks[0]->Installed());
  Hooks[0]->Remove();
  EXPECT_FALSE(Hooks[0]->Installed());
  EXPECT_EQ(Route(), (std::vector<String>{"1", "app"}));
}

TEST_F(TAppMessageHookTest, AFreedHookIsNeverCalled)
{
  Install(0);
  Install(1);
  // Destroying an installed hook takes its filter out; the message goes from hook 0 to the
  // application.
  Hooks[1].reset();
  EXPECT_EQ(Route(), (std::vector<String>{"0", "app"}));
  Hooks[0].reset();
  EXPECT_EQ(Route(), (std::vector<String>{"app"}));
}

TEST_F(TAppMessageHookTest, AFilterMayRemoveItselfWhileItRuns)
{
  Install(0);
  // Hook 1 is the newest, so it runs first. It never calls CallNext, so the first route stops at
  // "once".
  Hooks[1]->Install([this](MSG&, bool&) {
    Log.push_back("once");
    // Freeing the hook from inside its own filter must leave the rest of the chain whole: the next
    // route goes through hook 0 to the application.
    Hooks[1].reset();  // its owner goes while the filter runs
  });
  EXPECT_EQ(Route(), (std::vector<String>{"once"}));
  EXPECT_EQ(Route(), (std::vector<String>{"0", "app"}));
}

TEST_F(TAppMessageHookTest, AHandlerThatReplacedTheChainStaysWhenTheLastFilterGoes)
{
  Install(0);
  // A handler set over the chain's head must survive the removal of the last filter, with "app"
  // not brought back over it.
  Application->OnMessage = [this](MSG&, bool&) { Log.push_back("newer"); };
  Hooks[0]->Remove();
  EXPECT_EQ(Route(), (std::vector<String>{"newer"}));
}

// The menu modes of two forms, left out of order: the form that left first is freed, and the
// application's messages must never reach its filter afterwards.
TEST_F(TSkinControlTest, MenuModesOfTwoFormsLeftOutOfOrder)
{
  // Counts the messages that reach the application's own handler.
  int AppMessages = 0;
  Application->OnMessage = [&AppMessages](MSG&, bool&) { ++AppMessages; };
  struct TCase {
    const char* Name;
    bool FirstLeavesFirst;
  } const Cases[] = {{"first form leaves first", true}, {"second form leaves first", false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* FormA = new TForm(nullptr);
    auto* FormB = new TForm(nullptr);
    Owned.push_back(FormB);
    auto* HostA = new TskSkinMenuHost(FormA);
    auto* HostB = new TskSkinMenuHost(FormB);
    HostA->HookApplicationMessages();
    HostB->HookApplicationMessages();
    TskSkinMenuHost* Leaving = C.FirstLeavesFirst ? HostA : HostB;
    TskSkinMenuHost* Staying = C.FirstLeavesFirst ? HostB : HostA;
    // In the first case the earlier-hooked host leaves, in the second the later one, while the
    // other host is still hooked.
    Leaving->UnhookApplicationMessages();
    // The form still in menu mode keeps the application's keys.
    MSG Key{};
    Key.message = WM_KEYDOWN;
    Key.wParam = VK_DOWN;
    bool Handled = false;
    // A Down key while one host is still hooked: its filter marks the message handled.
    Application->OnMessage(Key, Handled);
    EXPECT_TRUE(Handled) << "the staying form's filter is still in";
    Staying->UnhookApplicationMessages();
    // FormA is freed in both cases, so in the second case the freed host is the one that unhooked
    // last.
    delete FormA;  // frees HostA with its form
    HostA = nullptr;
    MSG Other{};
    Other.message = WM_KEYDOWN;
    Other.wParam = VK_DOWN;
    Handled = false;
    AppMessages = 0;
    ASSERT_TRUE(Application->OnMessage);
    // With both hosts unhooked and HostA freed, the key reaches only the application handler:
    // Handled stays false and the count is 1.
    Application->OnMessage(Other, Handled);
    EXPECT_FALSE(Handled);
    EXPECT_EQ(1, AppMessages) << "the application's own handler is back";
    EXPECT_FALSE(HostB->AppHooked());
  }
  Application->OnMessage = nullptr;
}
