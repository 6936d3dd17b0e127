/*
 * Checks the program's two built-in skins. Each is loaded the way the program loads it, then
 * checked against the records listed in skins/required.txt and against its picture counts and
 * indices. Every loaded record must match, field by field, a record built afresh from the ini text
 * in the payload. The zlib bytes embedded for each skin must inflate to the embedded payload
 * exactly, and the stored skin that LoadBuiltinSkin fills must show that payload array itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/rtl/StringList.h"
#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinRecordFields.h"
#include "skins/BuiltinSkins.h"
#include "tools/mkskin/SkinChecker.h"

namespace {

// Reads the requirement list as text from the source tree; the first test asserts more than 40
// entries come back, so a short list fails there.
std::vector<TSkinRequirement> Required()
{
  std::ifstream in(String(QV_SOURCE_DIR) + "/skins/required.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSkinRequirements(text.str());
}

// A probe record is made from R.Keyword and its typeid compared with that of the record found
// under R.Name. A record with the right name but another class fails, as does a keyword the
// factory returns null for.
bool HasKind(TskSkinData& Data, const TSkinRequirement& R)
{
  if (R.Object) {
    const int i = Data.GetObjectIndex(R.Name);
    if (i < 0)
      return false;
    std::unique_ptr<TskDataSkinObject> probe(CreateSkinObjectRecord(R.Keyword, "probe"));
    if (!probe)
      return false;
    const TskDataSkinObject& expected = *probe;
    const TskDataSkinObject& found = *Data.ObjectList[i];
    return typeid(expected) == typeid(found);
  }
  const int i = Data.GetControlIndex(R.Name);
  if (i < 0)
    return false;
  std::unique_ptr<TskDataSkinControl> probe(CreateSkinControlRecord(R.Keyword, "probe"));
  if (!probe)
    return false;
  const TskDataSkinControl& expected = *probe;
  const TskDataSkinControl& found = *Data.ControlList[i];
  return typeid(expected) == typeid(found);
}

TEST(BuiltinSkins, BothLoadWithEveryRecordTheProgramNeeds)
{
  const auto required = Required();
  ASSERT_GT(required.size(), 40u);
  // Each skin takes the program's path: the stored skin is filled by LoadBuiltinSkin, then handed
  // to the skin data, whose Empty flag and LoadError report whether it parsed.
  for (TBuiltinSkin which : {TBuiltinSkin::bsFrame, TBuiltinSkin::bsControls}) {
    TskCompressedStoredSkin stored(nullptr);
    LoadBuiltinSkin(&stored, which);
    TskSkinData data(nullptr);
    data.SetCompressedStoredSkin(&stored);
    ASSERT_FALSE(data.Empty) << data.LoadError;
    EXPECT_FALSE(data.picture->Empty());
    ASSERT_EQ(data.ActivePictures.size(), 5u);
    EXPECT_NE(data.PopupWindow->windowpictureindex, -1);
    // The layer frame must have no picture (-1), while the popup window must have one.
    EXPECT_EQ(data.LayerFrame->pictureindex, -1);
    EXPECT_NE(data.SkinColors->cbtnface, 0u);
    for (const TSkinRequirement& r : required)
      EXPECT_TRUE(HasKind(data, r)) << r.Name << " (" << r.Keyword << ") in skin " << static_cast<int>(which);
    // Every picture index of every control record points at a picture of the skin.
    for (TskDataSkinControl* record : data.ControlList)
      EXPECT_LT(record->pictureindex, static_cast<int>(data.ActivePictures.size())) << record->RecordName;
  }
}

// A TMemIniFile of another class: records read it through the readers, key by key.
class TGeneralIni : public TMemIniFile {
public:
  TGeneralIni() : TMemIniFile("") {}
};

// Every field of a record, as text.
String FieldsOf(const TskFields& Fields)
{
  TMemIniFile out("");
  SaveSkinFields(&out, "record", Fields);
  TStringList lines;
  out.GetStrings(&lines);
  return lines.GetText();
}

// The skin data reads every field of every record of both skins as the records read them
// from the skin's text key by key through the readers, each record of its list's kind.
TEST(BuiltinSkins, EveryRecordReadsAsThroughTheReaders)
{
  const struct {
    TBuiltinSkin Which;
    const unsigned char* Payload;
    std::size_t PayloadSize;
  } skins[] = {{TBuiltinSkin::bsFrame, FrameSkinDataPayload, FrameSkinDataPayloadSize},
               {TBuiltinSkin::bsControls, ControlsSkinDataPayload, ControlsSkinDataPayloadSize}};
  for (const auto& skin : skins) {
    SCOPED_TRACE(static_cast<int>(skin.Which));
    TskCompressedStoredSkin stored(nullptr);
    LoadBuiltinSkin(&stored, skin.Which);
    TskSkinData data(nullptr);
    data.SetCompressedStoredSkin(&stored);
    ASSERT_FALSE(data.Empty) << data.LoadError;
    // The text follows the pictures and begins with its VERSION section.
    const std::string_view payload(reinterpret_cast<const char*>(skin.Payload), skin.PayloadSize);
    // The payload holds the pictures first and the ini text last, so the last "[VERSION]" marks
    // where the text begins.
    const std::size_t start = payload.rfind("[VERSION]");
    ASSERT_NE(start, std::string_view::npos);
    TGeneralIni ini;
    ini.SetText(payload.substr(start));
    // Checks one list section. Its count key must equal the number of loaded records. Entry i,
    // written "Name:Keyword", makes a fresh record (Create takes the keyword first) that reads its
    // own keys from the ini. It must match the loaded record at the same index in name, typeid and
    // fields, so the loaded list keeps the text's order.
    const auto check = [&](const char* List, const auto& Records, auto Create) {
      const int count = ini.ReadInteger(List, "count", 0);
      ASSERT_EQ(static_cast<std::size_t>(count), Records.size()) << List;
      for (int i = 0; i < count; ++i) {
        const String entry = ini.ReadString(List, std::to_string(i), "");
        const auto colon = entry.find(':');
        ASSERT_NE(colon, String::npos) << entry;
        // The record type is the pointee of the list's element type, so one lambda serves both the
        // object list and the control list.
        std::unique_ptr<std::remove_pointer_t<typename std::decay_t<decltype(Records)>::value_type>> record(
            Create(entry.substr(colon + 1), entry.substr(0, colon)));
        ASSERT_NE(record, nullptr) << entry;
        record->LoadFromFile(&ini);
        const auto& loaded = *Records[i];
        const auto& read = *record;
        EXPECT_EQ(loaded.RecordName, read.RecordName);
        EXPECT_EQ(typeid(loaded), typeid(read)) << entry;
        // FieldsOf writes all fields as ini text under one section, so one string compare covers
        // every field.
        EXPECT_EQ(FieldsOf(Records[i]->GetFields()), FieldsOf(record->GetFields())) << entry;
      }
    };
    check("SKINOBJECTS", data.ObjectList, CreateSkinObjectRecord);
    check("SKINCONTROLS", data.ControlList, CreateSkinControlRecord);
  }
}

TEST(BuiltinSkins, EachCarriesThePayloadItsZlibStreamInflatesTo)
{
  const struct {
    TBuiltinSkin Which;
    const unsigned char* Data;
    std::size_t Size;
    const unsigned char* Payload;
    std::size_t PayloadSize;
  } skins[] = {
      {TBuiltinSkin::bsFrame, FrameSkinData, FrameSkinDataSize, FrameSkinDataPayload, FrameSkinDataPayloadSize},
      {TBuiltinSkin::bsControls, ControlsSkinData, ControlsSkinDataSize, ControlsSkinDataPayload,
       ControlsSkinDataPayloadSize},
  };
  for (const auto& skin : skins) {
    SCOPED_TRACE(static_cast<int>(skin.Which));
    TskCompressedStoredSkin zlibOnly(nullptr);
    zlibOnly.SetCompressedData(skin.Data, skin.Size);
    // Inflating only the embedded zlib bytes must give exactly the payload: same size, same bytes.
    TZInflatedStream inflated;
    zlibOnly.DecompressToStream(&inflated);
    ASSERT_EQ(inflated.GetSize(), static_cast<Int64>(skin.PayloadSize));
    EXPECT_EQ(std::memcmp(inflated.GetMemory(), skin.Payload, skin.PayloadSize), 0);

    // The program's stored skin shows the payload where it lies.
    TskCompressedStoredSkin builtin(nullptr);
    LoadBuiltinSkin(&builtin, skin.Which);
    ASSERT_EQ(builtin.CompressedStream()->GetSize(), static_cast<Int64>(skin.Size));
    EXPECT_EQ(std::memcmp(builtin.CompressedStream()->GetMemory(), skin.Data, skin.Size), 0);
    TZInflatedStream shown;
    builtin.DecompressToStream(&shown);
    // The built-in stored skin's stream must point at the payload array itself, at the same
    // address, rather than at an inflated copy.
    EXPECT_EQ(shown.GetMemory(), static_cast<const void*>(skin.Payload));
    EXPECT_EQ(shown.GetSize(), static_cast<Int64>(skin.PayloadSize));
  }
}

} // namespace
