/*
 * Loads and saves the base control record by describing its fields as key and target pairs and
 * handing that list to the shared field reader and writer. Subclasses append their own fields and
 * adjust values in AfterLoad.
 */
#include "skin/foundation/SkinControlRecords.h"

void TskDataSkinControl::LoadFromFile(TMemIniFile* IniFile)
{
  TskFields fields;
  LoadFields(IniFile, fields);
}

void TskDataSkinControl::LoadFields(TMemIniFile* IniFile, TskFields& Fields)
{
  Fields.clear();
  Fields.reserve(SkinRecordFieldsReserve);
  DescribeFields(Fields);
  LoadSkinFields(IniFile, RecordName, Fields);
  // Runs only after every key is read, so overrides see the final values.
  AfterLoad();
}

void TskDataSkinControl::SaveToFile(TCustomIniFile* IniFile)
{
  // Erasing first leaves only the described keys in the section.
  IniFile->EraseSection(RecordName);
  TskFields fields;
  DescribeFields(fields);
  SaveSkinFields(IniFile, RecordName, fields);
}

void TskDataSkinControl::DescribeFields(TskFields& Fields)
{
  Fields.push_back(SkinField("pictureindex", &pictureindex));
  Fields.push_back(SkinField("maskpictureindex", &maskpictureindex));
  Fields.push_back(SkinField("cursorindex", &cursorindex));
  Fields.push_back(SkinField("skinrect", &skinrect));
}

void TskDataSkinFrameControl::AfterLoad()
{
  TskDataSkinControl::AfterLoad();
  // Keeps at least one frame: a skin giving 0 or -3 ends up with 1.
  if (framescount < 1)
    framescount = 1;
}
