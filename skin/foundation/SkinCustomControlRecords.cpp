/*
 * Extends the field lists and after-load adjustments of two custom control records, and maps a
 * SKINCONTROLS keyword to a new record of the matching kind. CreateSkinControlRecord walks a fixed
 * table of keywords and factory functions; the caller owns the record it returns.
 */
#include "skin/foundation/SkinCustomControlRecords.h"

#include <functional>
#include <string_view>

void TskDataSkinBitLabelControl::DescribeFields(TskFields& Fields)
{
  TskDataSkinCustomControl::DescribeFields(Fields);
  QV_SKIN_BITLABELCONTROL_FIELDS(QV_SKIN_DESCRIBE_FIELD)
  Fields.push_back(SkinField("symbols", static_cast<TStrings*>(&symbols)));
}

void TskDataSkinUpDownControl::AfterLoad()
{
  TskDataSkinCustomControl::AfterLoad();
  // Whatever corner points and client rectangle the skin gives are discarded after loading, so
  // these records always hold zeros there.
  lefttoppoint = TPoint{};
  righttoppoint = TPoint{};
  leftbottompoint = TPoint{};
  rightbottompoint = TPoint{};
  clientrect = TRect{};
}

namespace {

// One signature for every kind, so the table can hold plain function pointers.
template <typename T>
TskDataSkinControl* Make(const String& Name)
{
  return new T(Name);
}

} // namespace

TskDataSkinControl* CreateSkinControlRecord(const String& Keyword, const String& RecordName)
{
  // In the order the keywords are compared.
  static const struct {
    std::string_view Keyword;  // its length known, so that most keywords differ at once
    TskDataSkinControl* (*Create)(const String&);
  } kinds[] = {
      {"slider", Make<TskDataSkinSlider>},
      {"bevel", Make<TskDataSkinBevel>},
      {"panel", Make<TskDataSkinPanelControl>},
      {"expanel", Make<TskDataSkinExPanelControl>},
      {"menubutton", Make<TskDataSkinMenuButtonControl>},
      {"button", Make<TskDataSkinButtonControl>},
      {"checkradio", Make<TskDataSkinCheckRadioControl>},
      {"gauge", Make<TskDataSkinGaugeControl>},
      {"splitter", Make<TskDataSkinSplitterControl>},
      {"trackbar", Make<TskDataSkinTrackBarControl>},
      {"label", Make<TskDataSkinLabelControl>},
      {"stdlabel", Make<TskDataSkinStdLabelControl>},
      {"bitlabel", Make<TskDataSkinBitLabelControl>},
      {"frameregulator", Make<TskDataSkinFrameRegulator>},
      {"framegauge", Make<TskDataSkinFrameGauge>},
      {"animate", Make<TskDataSkinAnimateControl>},
      {"updown", Make<TskDataSkinUpDownControl>},
      {"switch", Make<TskDataSkinSwitchControl>},
      {"grid", Make<TskDataSkinGridControl>},
      {"tab", Make<TskDataSkinTabControl>},
      {"mainmenubar", Make<TskDataSkinMainMenuBar>},
      {"controlbar", Make<TskDataSkinControlBar>},
      {"memo", Make<TskDataSkinMemoControl>},
      {"edit", Make<TskDataSkinEditControl>},
      {"checklistbox", Make<TskDataSkinCheckListBox>},
      {"listbox", Make<TskDataSkinListBox>},
      {"combobox", Make<TskDataSkinComboBox>},
      {"scrollbar", Make<TskDataSkinScrollBarControl>},
      {"spinedit", Make<TskDataSkinSpinEditControl>},
      {"scrollbox", Make<TskDataSkinScrollBoxControl>},
      {"treeview", Make<TskDataSkinTreeView>},
      {"listview", Make<TskDataSkinListView>},
      {"richedit", Make<TskDataSkinRichEdit>},
  };
  // Exact comparison, first match wins: "edit" yields a TskDataSkinEditControl named RecordName,
  // while "Edit" matches nothing.
  for (const auto& kind : kinds)
    if (std::string_view(Keyword) == kind.Keyword)
      return kind.Create(RecordName);
  // An unknown or empty keyword yields nullptr, which LoadRecordList takes as "skip this entry".
  return nullptr;
}
