// The start-up fill of the preset and device tables and of the boxes built from them. It runs
// once, from the main window's creation, before any device is queued:
// - LoadCodecTable clears UiSync, appends the 53 presets to codecgrid (CodecPresets.h), sorts
//   them by id, lists the ids in the codec box in table order and calls LoadDeviceTable.
// - LoadDeviceTable sorts the screen-size box and adds the generated screen sizes (item 0
//   selected), appends the 461 profiles to devices with their column defaults, fills the brand
//   box with every group once, selects "Apple" (which fills the model box), fills the device
//   list page (every profile outside the "Profile" groups as group, blank, name) and its count
//   line ("<lines - 1> Device profiles total, <unique - 1> unique"), and sets UiSync last.
// While UiSync is clear no queue row is written by the boxes' change handlers, except the
// screen-size box's own column, which the profile copy later in start-up overwrites.
#pragma once

#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

void LoadCodecTable();
void LoadDeviceTable();

// The lines taken for the unique count, kept so that whether a name is part of any of them is
// one look-up rather than a search through every line. Each pair of neighbouring characters of
// the lines is indexed by where it occurs; a name is looked for only where its rarest pair
// occurs. The answers are those of a search through each line.
class TTakenLines {
public:
  TTakenLines();
  // Room for lines of Chars characters in all, line breaks included.
  void Reserve(size_t Chars);
  // Takes Line (without a line break).
  void Add(std::string_view Line);
  // Whether Text (without a line break) occurs inside one of the lines taken; "" always does.
  bool Contains(std::string_view Text) const;

private:
  static constexpr unsigned BucketBits = 10;
  static unsigned Bucket(unsigned char First, unsigned char Second);

  String FText;                       // the lines, each followed by a line break
  std::vector<int> FNext;             // per position: the previous position of the same bucket
  std::vector<int> FHead, FCount;     // per bucket: its last position (-1: none) and how many
};
