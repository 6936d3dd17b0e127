/*
 * Loads and saves SKINOBJECTS records through field descriptions. Each record class lists its
 * fields in DescribeFields, and loading, saving and GetFields all walk that same list, so the
 * three agree on keys and order. AfterLoad runs once a section has been read and adjusts values
 * that depend on other fields. A keyword table maps each record type keyword to a factory for its
 * class.
 */
#include "skin/foundation/SkinObjectRecords.h"

#include <string_view>

namespace {

// A caption button that maximises, minimises or rolls up, and says so in its hint, restores
// when pressed again: its restore hint becomes "Restore" unless the skin gives one.
void ApplyRestoreHint(const String& Hint, TskButtonCommand Command, String& RestoreHint)
{
  // Only an empty restore hint is filled, so a hint given by the skin wins. The hint must match
  // the command: "Maximize" with cmMinimize fills nothing.
  if (!RestoreHint.empty())
    return;
  if ((Hint == "Maximize" && Command == cmMaximize) || (Hint == "Minimize" && Command == cmMinimize) ||
      ((Hint == "RollUp" || Hint == "Roll Up") && Command == cmRollUp))
    RestoreHint = "Restore";
}

// An active image rectangle without area takes the normal one.
void DefaultActiveRect(TRect& Active, const TRect& Normal)
{
  // Zero or negative width or height counts as empty, e.g. (10, 10, 10, 30) has width 0 and is
  // replaced.
  if (Active.right - Active.left <= 0 || Active.bottom - Active.top <= 0)
    Active = Normal;
}

template <typename T>
TskDataSkinObject* Make(const String& Name)
{
  return new T(Name);
}

} // namespace

void TskDataSkinObject::LoadFromFile(TMemIniFile* IniFile)
{
  // The list is local and dropped after reading; only the values written into the record's members
  // remain.
  TskFields fields;
  LoadFields(IniFile, fields);
}

void TskDataSkinObject::LoadFields(TMemIniFile* IniFile, TskFields& Fields)
{
  // The fields are described before loading and AfterLoad runs afterwards, so AfterLoad sees the
  // values just read. clear() empties the list but keeps its room for the reserve.
  Fields.clear();
  Fields.reserve(SkinRecordFieldsReserve);
  DescribeFields(Fields);
  LoadSkinFields(IniFile, RecordName, Fields);
  AfterLoad();
}

void TskDataSkinObject::SaveToFile(TCustomIniFile* IniFile)
{
  // Erasing first means a key that no field describes does not survive the save.
  IniFile->EraseSection(RecordName);
  TskFields fields;
  DescribeFields(fields);
  SaveSkinFields(IniFile, RecordName, fields);
}

void TskDataSkinObject::DescribeFields(TskFields& Fields)
{
  // Base fields are added in the order of QV_SKIN_OBJECT_FIELDS; overrides that call this first
  // keep them ahead of their own.
  QV_SKIN_OBJECT_FIELDS(QV_SKIN_DESCRIBE_FIELD)
}

void TskDataUserObject::DescribeFields(TskFields& Fields)
{
  // The base DescribeFields is not called, so only these three keys are read and written.
  Fields.push_back(SkinField("rollup", &rollup));
  Fields.push_back(SkinField("skinrect", &skinrect));
  Fields.push_back(SkinField("cursorindex", &cursorindex));
}

void TskDataSkinStdButton::AfterLoad()
{
  TskDataSkinButton::AfterLoad();
  // The base button's adjustments run first; the restore hint is then derived from hint and
  // command.
  ApplyRestoreHint(hint, command, restorehint);
}

void TskDataSkinBitLabel::DescribeFields(TskFields& Fields)
{
  TskDataSkinObject::DescribeFields(Fields);
  QV_SKIN_OBJBITLABEL_FIELDS(QV_SKIN_DESCRIBE_FIELD)
  Fields.push_back(SkinField("symbols", static_cast<TStrings*>(&symbols)));
  Fields.push_back(SkinField("transparent", &transparent));
  // The default passed here is the same value the member starts with in the class.
  Fields.push_back(TskFieldOf<skColor>::Make("transparentcolor", &transparentcolor, 16711935));
}

void TskDataSkinBitLabel::AfterLoad()
{
  TskDataSkinObject::AfterLoad();
  // Morphing is off after every load, whatever the section says.
  morphing = false;
}

void TskDataSkinTrackBar::AfterLoad()
{
  TskDataSkinObject::AfterLoad();
  morphing = false;
}

void TskDataSkinAnimate::AfterLoad()
{
  TskDataSkinObject::AfterLoad();
  // Morphing is forced off, and a maximise, minimise or roll-up animation gets a "Restore" hint,
  // as a standard button does.
  morphing = false;
  ApplyRestoreHint(hint, command, restorehint);
}

void TskDataSkinMenuItem::AfterLoad()
{
  TskDataSkinObject::AfterLoad();
  // Each active image rectangle without area uses its normal counterpart, so an item can give only
  // the normal images.
  DefaultActiveRect(activecheckimagerect, checkimagerect);
  DefaultActiveRect(activeradioimagerect, radioimagerect);
  DefaultActiveRect(activearrowimagerect, arrowimagerect);
}

TskDataSkinObject* CreateSkinObjectRecord(const String& Keyword, const String& RecordName)
{
  // In the order the keywords are compared.
  static const struct {
    std::string_view Keyword;  // its length known, so that most keywords differ at once
    TskDataSkinObject* (*Create)(const String&);
  } kinds[] = {
      {"menuitem", Make<TskDataSkinMenuItem>},
      {"mainmenubaritem", Make<TskDataSkinMainMenuBarItem>},
      {"mainmenuitem", Make<TskDataSkinMainMenuItem>},
      {"stdbutton", Make<TskDataSkinStdButton>},
      {"mainmenubarbutton", Make<TskDataSkinMainMenuBarButton>},
      {"button", Make<TskDataSkinButton>},
      {"caption", Make<TskDataSkinCaption>},
      {"trackbar", Make<TskDataSkinTrackBar>},
      {"gauge", Make<TskDataSkinGauge>},
      {"framegauge", Make<TskDataSkinFrameGaugeObject>},
      {"frameregulator", Make<TskDataSkinFrameRegulatorObject>},
      {"label", Make<TskDataSkinLabel>},
      {"bitlabel", Make<TskDataSkinBitLabel>},
      {"switch", Make<TskDataSkinSwitch>},
      {"animate", Make<TskDataSkinAnimate>},
      {"userobject", Make<TskDataUserObject>},
  };
  // The entries are compared in order and the first exact match wins; "button" does not match
  // "stdbutton". Each hit returns a new object allocated with new.
  for (const auto& kind : kinds)
    if (std::string_view(Keyword) == kind.Keyword)
      return kind.Create(RecordName);
  return nullptr;
}
