#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/EventProperty.h"

namespace {

using TTextEvent = TEventProperty<void(std::string& Text)>;

// What callers of an event rely on: it is empty until assigned, a handler is called with the
// caller's arguments, copies are independent, and it converts to and from std::function.
TEST(EventProperty, BehavesAsTheFunctionItHolds) {
  TTextEvent Event;
  EXPECT_FALSE(Event);
  EXPECT_TRUE(Event == nullptr);
  std::string Text = "a";
  EXPECT_THROW(Event(Text), std::bad_function_call);

  Event = [](std::string& T) { T += "b"; };
  ASSERT_TRUE(Event);
  EXPECT_TRUE(Event != nullptr);
  Event(Text);
  EXPECT_EQ(Text, "ab") << "arguments by reference reach the handler";

  TTextEvent Copy = Event;
  Event = [](std::string& T) { T += "c"; };
  Copy(Text);
  Event(Text);
  EXPECT_EQ(Text, "abbc") << "a copy keeps the handler it was made from";

  std::function<void(std::string&)> Plain = Event;
  Plain(Text);
  EXPECT_EQ(Text, "abbcc");
  TTextEvent FromPlain = Plain;
  FromPlain(Text);
  EXPECT_EQ(Text, "abbccc");

  TTextEvent Empty = std::function<void(std::string&)>();
  EXPECT_FALSE(Empty) << "an empty std::function makes an empty event";
  Event = nullptr;
  EXPECT_FALSE(Event);
  EXPECT_TRUE(Copy);
}

struct TTagged {
  int Tag;
  void operator()(std::string& T) const { T += std::to_string(Tag); }
};

TEST(EventProperty, TheHeldHandlerCanBeLookedAt) {
  TTextEvent Event = TTagged{7};
  ASSERT_NE(Event.target<TTagged>(), nullptr);
  EXPECT_EQ(Event.target<TTagged>()->Tag, 7);
  EXPECT_EQ(Event.target<int>(), nullptr);
  const TTextEvent None;
  EXPECT_EQ(None.target<TTagged>(), nullptr);
}

}  // namespace
