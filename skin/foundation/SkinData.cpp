/*
 * Holds a loaded skin (frame pictures, active pictures, form geometry, and lists of area, object
 * and control records) and broadcasts change messages to the open forms. LoadCompressedStoredSkin
 * announces the change, clears the old skin and calls ReadSkin. ReadSkin inflates the payload,
 * reads the pictures and then parses the INI text that follows them. Records are checked as they
 * are read, but their faults are thrown only after the checks of the form info, popup, hint and
 * layer frame parts. Any exception leaves the skin cleared, with its message in LoadError. Outside
 * design time the stored skin, skin list and index setters start loads, and Notification drops
 * references to freed components.
 */
#include "skin/foundation/SkinData.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/gdi/DibImage.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"
#include "skin/foundation/SkinValueCodec.h"

namespace {

// Little-endian: bytes 01 00 00 00 give 1. The top byte is widened to unsigned before the 24-bit
// shift, so a byte of 0x80 or more sets the sign bit rather than shifting into int's sign.
std::int32_t ReadInt32(TStream* Stream)
{
  std::uint8_t bytes[4];
  Stream->ReadBuffer(bytes, 4);
  return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                   (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// A frame picture of the payload: a flag byte, 0 when a BMP file follows.
void ReadFramePicture(TStream* Stream, TBitmap* Bitmap, std::int64_t* PictureBudget)
{
  std::uint8_t flag = 1;
  Stream->ReadBuffer(&flag, 1);
  // Any flag other than 0 means no picture, and the bitmap is emptied.
  if (flag == 0)
    ReadStoredSkinBitmap(Stream, Bitmap, PictureBudget);
  else
    Bitmap->Assign(nullptr);
}

// "name:rest" split at the first colon; without a colon both parts are empty.
bool SplitEntry(const String& Value, String& Name, String& Rest)
{
  // Pos is 1-based and gives 0 when there is no colon. "Button1:button" gives a colon at 8, Name
  // "Button1" and Rest "button".
  const int colon = Pos(":", Value);
  if (colon == 0) {
    Name.clear();
    Rest.clear();
    return false;
  }
  Name = Copy(Value, 1, colon - 1);
  // MaxInt takes everything after the colon, further colons included.
  Rest = Copy(Value, colon + 1, MaxInt);
  return true;
}

template <typename T>
int IndexByName(const std::vector<T*>& List, const String& Name)
{
  // With duplicate names the first record wins; -1 when none matches.
  for (std::size_t i = 0; i < List.size(); ++i)
    if (List[i]->RecordName == Name)
      return static_cast<int>(i);
  return -1;
}

template <typename T>
void FreeAll(std::vector<T*>& List)
{
  for (T* item : List)
    delete item;
  // The list is cleared after the deletes, so it keeps no pointers to freed records.
  List.clear();
}

} // namespace

// --- TskSkinColors ---

void TskSkinColors::Reset()
{
  // The system colours a skin without SKINCOLORS falls back to; ClearRecords restores them.
  cbtnface = clBtnFace;
  cbtntext = clBtnText;
  cwindow = clWindow;
  cwindowtext = clWindowText;
  chighlight = clHighlight;
  chighlighttext = clHighlightText;
  cbtnhighlight = clBtnHighlight;
  cbtnshadow = clBtnShadow;
  c3dlight = cl3DLight;
  c3ddkshadow = cl3DDkShadow;
}

void TskSkinColors::LoadFromFile(TCustomIniFile* IniFile)
{
  const struct {
    const char* Key;
    TColor* Field;
  } colors[] = {{"cbtnface", &cbtnface},       {"cbtntext", &cbtntext},           {"cwindow", &cwindow},
                {"cwindowtext", &cwindowtext}, {"chighlight", &chighlight},       {"chighlighttext", &chighlighttext},
                {"cbtnhighlight", &cbtnhighlight}, {"cbtnshadow", &cbtnshadow},   {"c3dlight", &c3dlight},
                {"c3ddkshadow", &c3ddkshadow}};
  // A key missing from SKINCOLORS reads as 0, not as the Reset default.
  for (const auto& c : colors)
    *c.Field = static_cast<TColor>(IniFile->ReadInteger("SKINCOLORS", c.Key, 0));
}

// --- TskSkinData ---

TskSkinData::TskSkinData(TComponent* AOwner)
    : TComponent(AOwner), picture(new TBitmap), inactivepicture(new TBitmap), mask(new TBitmap),
      rolluppicture(new TBitmap), rollupmask(new TBitmap), ActivePictureNames(new TStringList),
      PopupWindow(new TskDataSkinPopupWindow), HintWindow(new TskDataSkinHintWindow),
      LayerFrame(new TskDataSkinLayerFrame), SkinColors(new TskSkinColors)
{
}

TskSkinData::~TskSkinData()
{
  Empty = true;
  // Frees the area, object and control records and the active pictures, which this object owns.
  ClearRecords();
  delete ActivePictureNames;
  delete picture;
  delete inactivepicture;
  delete mask;
  delete rolluppicture;
  delete rollupmask;
  delete PopupWindow;
  delete HintWindow;
  delete LayerFrame;
  delete SkinColors;
}

void TskSkinData::SetShowLayeredBorders(bool Value)
{
  // Setting the same value sends nothing.
  if (Value == FShowLayeredBorders)
    return;
  FShowLayeredBorders = Value;
  // Forms hear of the change only at run time and not while the component is being streamed in.
  if (!Designing() && !(GetComponentState() & csLoading))
    SendSkinDataMessage(LayeredBordersChangedMessage);
}

void TskSkinData::SetSkinnableForm(bool Value)
{
  if (Value == FSkinnableForm)
    return;
  FSkinnableForm = Value;
  if (!Designing() && !(GetComponentState() & csLoading))
    SendSkinDataMessage(SkinnableFormChangedMessage);
}

void TskSkinData::SetCompressedStoredSkin(TskCompressedStoredSkin* Value)
{
  FCompressedStoredSkin = Value;
  // FreeNotification makes Notification clear the pointer when that component is freed.
  if (Value)
    FreeNotification(Value);
  if (!Designing() && Value)
    LoadCompressedStoredSkin(Value);
}

void TskSkinData::SetResourceStrData(TskResourceStrData* Value)
{
  FResourceStrData = Value;
  if (Value)
    FreeNotification(Value);
  // Sent even when Value is null, so forms pick up the change of strings either way.
  if (!Designing())
    SendSkinDataMessage(SkinStringsChangedMessage);
}

void TskSkinData::SetSkinList(TskCompressedSkinList* Value)
{
  FSkinList = Value;
  if (Value)
    FreeNotification(Value);
  // The stored index is checked against the new list: an index of 3 with two skins loads nothing.
  if (!Designing() && Value && FSkinIndex >= 0 && FSkinIndex < Value->GetSkins()->GetCount())
    LoadCompressedStoredSkin(Value->GetSkins()->GetItem(FSkinIndex)->StoredSkin());
}

void TskSkinData::SetSkinIndex(int Value)
{
  if (Value == FSkinIndex)
    return;
  // Without a list any index is kept unchecked; SetSkinList checks it against the list later.
  if (!FSkinList) {
    FSkinIndex = Value;
    return;
  }
  // Out of range with a list: the call is ignored and the index stays as it was.
  if (Value < 0 || Value >= FSkinList->GetSkins()->GetCount())
    return;
  FSkinIndex = Value;
  if (!Designing())
    LoadCompressedStoredSkin(FSkinList->GetSkins()->GetItem(Value)->StoredSkin());
}

int TskSkinData::GetControlIndex(const String& Name) const
{
  return IndexByName(ControlList, Name);
}

int TskSkinData::GetObjectIndex(const String& Name) const
{
  return IndexByName(ObjectList, Name);
}

int TskSkinData::GetAreaIndex(const String& Name) const
{
  return IndexByName(AreaList, Name);
}

void TskSkinData::SendSkinDataMessage(UINT Msg)
{
  // Receivers get this object's pointer, so they know which skin data sent the message.
  const WPARAM wParam = reinterpret_cast<WPARAM>(this);
  // Without layered borders the owner form hears it first.
  TCustomForm* ownerForm = nullptr;
  if (!FShowLayeredBorders) {
    if (auto* form = dynamic_cast<TForm*>(GetOwner())) {
      ownerForm = form;
      SendMessage(form->GetHandle(), Msg, wParam, 1000);
    }
  }
  // Every handle is taken before the first message goes out, so that forms made or freed by
  // a handler do not disturb the round.
  std::vector<HWND> handles;
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TForm* form = Screen->GetForms(i);
    // The owner form was already told when borders are not layered, and layer windows are always
    // left out, matched by class name.
    if (form == ownerForm || form->ClassName() == "TskFormLayerWindow")
      continue;
    handles.push_back(form->GetHandle());
  }
  // With layered borders and a layer frame picture, forms hear the message in the reverse of
  // Screen's order.
  if (FShowLayeredBorders && LayerFrame->pictureindex != -1)
    std::reverse(handles.begin(), handles.end());
  for (HWND handle : handles)
    if (IsWindow(handle))
      SendMessage(handle, Msg, wParam, 1000);
}

void TskSkinData::LoadCompressedStoredSkin(TskCompressedStoredSkin* AStoredSkin)
{
  // A null or empty stored skin changes nothing: the current skin stays.
  if (!AStoredSkin || AStoredSkin->IsEmpty())
    return;
  Empty = true;
  SkinChanging = true;
  // Empty and SkinChanging are set first, so handlers of this message already see the skin as
  // unavailable.
  SendSkinDataMessage(SkinChangingMessage);
  // Reading appends into the record and picture lists, so they must start empty.
  ClearSkin();
  LoadError.clear();
  try {
    ReadSkin(AStoredSkin);
    // Reached only when ReadSkin and every check in it returned without throwing.
    Empty = false;
  } catch (const Exception& E) {
    // A damaged skin leaves the default look: nothing half read stays, and the forms hear
    // that the change is over so that they paint again.
    LoadError = E.Message();
    ClearSkin();
  } catch (const std::bad_alloc&) {
    // A skin too large for memory is refused like any damaged one.
    LoadError = "Out of memory";
    ClearSkin();
  }
  // Sent on success and failure alike: SkinChangedMessage while SkinChanging is still true, then
  // SkinAfterChangeMessage once it is false.
  SendSkinDataMessage(SkinChangedMessage);
  SkinChanging = false;
  SendSkinDataMessage(SkinAfterChangeMessage);
}

void TskSkinData::ReadSkin(TskCompressedStoredSkin* AStoredSkin)
{
  TZInflatedStream payload;
  AStoredSkin->DecompressToStream(&payload);
  const std::int32_t version = ReadInt32(&payload);
  if (version > StoredSkinMaxVersion)
    throw EReadError(Format("Unsupported skin version %d", {version}));

  // The same budget is handed to every frame and active picture read below. The picture order
  // depends on the version: 1 reads picture, mask, rollup picture and rollup mask; 2 reads
  // picture, inactive picture, mask and the rollup pair; 3 reads picture, inactive picture and
  // mask; any other version up to the maximum reads picture and mask.
  std::int64_t budget = StoredSkinMaxPictureBytes;
  ReadFramePicture(&payload, picture, &budget);
  if (version == 2 || version == 3)
    ReadFramePicture(&payload, inactivepicture, &budget);
  ReadFramePicture(&payload, mask, &budget);
  if (version == 1 || version == 2) {
    ReadFramePicture(&payload, rolluppicture, &budget);
    ReadFramePicture(&payload, rollupmask, &budget);
  }
  // A frame's mask and inactive picture lie over the frame picture pixel for pixel.
  const auto sameSize = [](TBitmap* A, TBitmap* B, const char* What) {
    // Checked only when both are present, so a missing mask passes. A 200x100 mask over a 200x120
    // picture throws "The frame mask is 200x100, its picture 200x120".
    if (!A->Empty() && !B->Empty() && (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight()))
      throw EReadError(Format("The %s is %dx%d, its picture %dx%d",
                              {What, A->GetWidth(), A->GetHeight(), B->GetWidth(), B->GetHeight()}));
  };
  sameSize(mask, picture, "frame mask");
  sameSize(inactivepicture, picture, "inactive frame picture");
  sameSize(rollupmask, rolluppicture, "rolled-up frame mask");
  const std::int32_t count = ReadInt32(&payload);
  for (std::int32_t i = 0; i < count; ++i) {
    // Pushed before it is read, so a bitmap whose read throws is still owned by ActivePictures and
    // freed by ClearSkin. A zero or negative count reads none.
    auto* bitmap = new TBitmap;
    ActivePictures.push_back(bitmap);
    ReadStoredSkinBitmap(&payload, bitmap, &budget);
  }

  // The rest of the payload is the skin's INI text, parsed where it lies.
  const Int64 textStart = payload.GetPosition();
  TMemIniFile ini("");
  // The text runs from just after the last picture to the end of the inflated buffer.
  ini.SetText(std::string_view(static_cast<const char*>(payload.GetMemory()) + textStart,
                               static_cast<std::size_t>(payload.GetSize() - textStart)));

  // Keys missing from VERSION and PICTURES read as empty strings.
  skinname = ini.ReadString("VERSION", "skinname", "");
  skinauthor = ini.ReadString("VERSION", "skinauthor", "");
  authoremail = ini.ReadString("VERSION", "authoremail", "");
  authorurl = ini.ReadString("VERSION", "authorurl", "");
  skincomments = ini.ReadString("VERSION", "skincomments", "");
  picturename = ini.ReadString("PICTURES", "picture", "");
  maskname = ini.ReadString("PICTURES", "mask", "");
  rolluppicturename = ini.ReadString("PICTURES", "rolluppicture", "");
  rollupmaskname = ini.ReadString("PICTURES", "rollupmask", "");
  ReadStrings(&ini, "PICTURES", "activepictures", ActivePictureNames);
  // LoadFormInfo tests maskname, so it has to follow the PICTURES reads.
  LoadFormInfo(&ini);
  PopupWindow->LoadFromFile(&ini);
  LayerFrame->LoadFromFile(&ini);
  HintWindow->LoadFromFile(&ini);
  SkinColors->LoadFromFile(&ini);
  LoadSkinAreas(&ini);
  TRecordFaults faults;
  // Faults are only recorded here; the two checks below throw them after their own parts, picture
  // indexes before geometry.
  LoadCheckedRecords(&ini, faults);
  CheckPictureIndexes(faults);
  CheckGeometry(faults);
}

namespace {

String PictureIndexFaultText(int Index, const String& Where)
{
  return Format("Picture index %d of %s is out of range", {Index, Where});
}

// The text of the first picture index of Fields outside Count pictures, or empty.
String PictureIndexFault(const TskFields& Fields, int Count, const String& Where)
{
  // Only int fields whose key ends in "pictureindex" are checked (maskpictureindex or
  // bgpictureindex, but not cursorindex). With Count 4, the values -1 to 3 pass and 4 fails.
  for (const TskField& field : Fields)
    if (const auto* value = std::get_if<int*>(&field.Target); value && SkinKeyEndsWith(field.Key, "pictureindex"))
      if (**value < -1 || **value >= Count)
        return PictureIndexFaultText(**value, Where);
  return String();
}

// Points and rectangles are places in pictures, which are never larger than MaxDibDimension
// either way; larger numbers only overflow the arithmetic of the image builders.
bool BeyondAnyPicture(const TPoint& P)
{
  // Only the upper bound is tested, so negative coordinates pass.
  return P.x > MaxDibDimension || P.y > MaxDibDimension;
}

String GeometryFaultText(const String& Where)
{
  return Format("A point or rectangle of %s lies beyond any picture", {Where});
}

// The text of the first point or rectangle of Fields beyond any picture, or empty.
String GeometryFault(const TskFields& Fields, const String& Where)
{
  for (const TskField& field : Fields) {
    // A rectangle is judged by its two corners, left-top and right-bottom.
    if (const auto* rect = std::get_if<TRect*>(&field.Target)) {
      if (BeyondAnyPicture(TPoint{(*rect)->left, (*rect)->top}) ||
          BeyondAnyPicture(TPoint{(*rect)->right, (*rect)->bottom}))
        return GeometryFaultText(Where);
    } else if (const auto* point = std::get_if<TPoint*>(&field.Target)) {
      if (BeyondAnyPicture(**point))
        return GeometryFaultText(Where);
    }
  }
  return String();
}

} // namespace

void TskSkinData::CheckGeometry(const TRecordFaults& Records)
{
  const auto checkPoint = [](const TPoint& P, const String& Where) {
    if (BeyondAnyPicture(P))
      throw EReadError(GeometryFaultText(Where));
  };
  const auto checkRect = [&](const TRect& R, const String& Where) {
    checkPoint(TPoint{R.left, R.top}, Where);
    checkPoint(TPoint{R.right, R.bottom}, Where);
  };
  const auto checkFields = [](const TskFields& Fields, const String& Where) {
    if (const String fault = GeometryFault(Fields, Where); !fault.empty())
      throw EReadError(fault);
  };
  // The first point or rectangle beyond any picture throws, in this order: form points, form
  // rectangles, popup, hint, layer frame, areas, then the first recorded record fault.
  for (const TPoint& p : {lefttoppoint, righttoppoint, leftbottompoint, rightbottompoint, hittestlefttoppoint,
                          hittestrighttoppoint, hittestleftbottompoint, hittestrightbottompoint, rollupleftpoint,
                          rolluprightpoint})
    checkPoint(p, "FORMINFO");
  for (const TRect& r : {clientrect, buttonsrect, captionrect, maskrectarea, mainmenurect, iconrect, sizegriparea})
    checkRect(r, "FORMINFO");
  checkFields(PopupWindow->GetFields(), "POPUPWINDOW");
  checkFields(HintWindow->GetFields(), "HINTWINDOW");
  checkFields(LayerFrame->GetFields(), "LAYERFRAME");
  for (TskDataSkinArea* area : AreaList)
    checkRect(area->AreaBounds, area->RecordName);
  // The objects' and then the controls' records, as they were read.
  if (!Records.Geometry.empty())
    throw EReadError(Records.Geometry);
}

void TskSkinData::CheckPictureIndexes(const TRecordFaults& Records)
{
  // Controls and forms index ActivePictures with these numbers unchecked: a skin that points
  // past its pictures is refused as a whole.
  const int count = static_cast<int>(ActivePictures.size());
  // -1 means no picture and passes; with 4 pictures an index of 4 throws.
  const auto check = [count](int Index, const String& Where) {
    if (Index < -1 || Index >= count)
      throw EReadError(PictureIndexFaultText(Index, Where));
  };
  check(bgpictureindex, "FORMINFO");
  check(mdibgpictureindex, "FORMINFO");
  check(PopupWindow->windowpictureindex, "POPUPWINDOW");
  check(PopupWindow->maskpictureindex, "POPUPWINDOW");
  check(HintWindow->windowpictureindex, "HINTWINDOW");
  check(HintWindow->maskpictureindex, "HINTWINDOW");
  for (int index : {LayerFrame->pictureindex, LayerFrame->maskpictureindex, LayerFrame->inactivepictureindex,
                    LayerFrame->inactivemaskpictureindex})
    check(index, "LAYERFRAME");
  // The objects' and then the controls' records, as they were read.
  if (!Records.PictureIndex.empty())
    throw EReadError(Records.PictureIndex);
}

void TskSkinData::ClearSkin()
{
  // Besides the records, the frame pictures and their names are emptied too.
  ClearRecords();
  picture->Assign(nullptr);
  inactivepicture->Assign(nullptr);
  mask->Assign(nullptr);
  rolluppicture->Assign(nullptr);
  rollupmask->Assign(nullptr);
  picturename.clear();
  maskname.clear();
  rolluppicturename.clear();
  rollupmaskname.clear();
  Empty = true;
}

void TskSkinData::ClearRecords()
{
  FreeAll(AreaList);
  FreeAll(ObjectList);
  FreeAll(ControlList);
  FreeAll(ActivePictures);
  // Back to -1, the no-picture value, so these indexes cannot point into the freed ActivePictures.
  PopupWindow->windowpictureindex = -1;
  HintWindow->windowpictureindex = -1;
  LayerFrame->pictureindex = -1;
  ActivePictureNames->Clear();
  SkinColors->Reset();
}

void TskSkinData::LoadFormInfo(TMemIniFile* IniFile)
{
  const String s = "FORMINFO";
  lefttoppoint = ReadPoint(IniFile, s, "lefttoppoint");
  righttoppoint = ReadPoint(IniFile, s, "righttoppoint");
  leftbottompoint = ReadPoint(IniFile, s, "leftbottompoint");
  rightbottompoint = ReadPoint(IniFile, s, "rightbottompoint");
  clientrect = ReadRect(IniFile, s, "clientrect");
  bgpictureindex = IniFile->ReadInteger(s, "bgpictureindex", -1);
  mdibgpictureindex = IniFile->ReadInteger(s, "mdibgpictureindex", -1);
  leftstretch = ReadBoolean(IniFile, s, "leftstretch");
  rightstretch = ReadBoolean(IniFile, s, "rightstretch");
  topstretch = ReadBoolean(IniFile, s, "topstretch");
  bottomstretch = ReadBoolean(IniFile, s, "bottomstretch");
  stretcheffect = ReadBoolean(IniFile, s, "stretcheffect");
  stretchtype = ReadStretchType(IniFile, s, "stretchtype");
  mdibgstretcheffect = ReadBoolean(IniFile, s, "mdibgstretcheffect");
  mdibgstretchtype = ReadStretchType(IniFile, s, "mdibgstretchtype");
  buttonsrect = ReadRect(IniFile, s, "buttonsrect");
  captionrect = ReadRect(IniFile, s, "captionrect");
  buttonsoffset = IniFile->ReadInteger(s, "buttonsoffset", 0);
  buttonsinleft = ReadBoolean(IniFile, s, "buttonsinleft");
  maskrectarea = ReadRect(IniFile, s, "maskrectarea");
  hittestlefttoppoint = ReadPoint(IniFile, s, "hittestlefttoppoint");
  hittestrighttoppoint = ReadPoint(IniFile, s, "hittestrighttoppoint");
  hittestleftbottompoint = ReadPoint(IniFile, s, "hittestleftbottompoint");
  hittestrightbottompoint = ReadPoint(IniFile, s, "hittestrightbottompoint");
  rollupleftpoint = ReadPoint(IniFile, s, "rollupleftpoint");
  rolluprightpoint = ReadPoint(IniFile, s, "rolluprightpoint");

  // The mask adjustments apply only when PICTURES names a mask.
  if (!maskname.empty()) {
    // The mask covers at least the client part.
    if (maskrectarea.right - maskrectarea.left <= 0 || maskrectarea.bottom - maskrectarea.top <= 0) {
      maskrectarea = clientrect;
    } else {
      maskrectarea.left = std::min(maskrectarea.left, clientrect.left);
      maskrectarea.top = std::min(maskrectarea.top, clientrect.top);
      maskrectarea.right = std::max(maskrectarea.right, clientrect.right);
      maskrectarea.bottom = std::max(maskrectarea.bottom, clientrect.bottom);
    }
    // Hit-test points left out take the corner points.
    const auto fill = [](TPoint& HitTest, const TPoint& Corner) {
      // A hit-test point with either coordinate 0 counts as left out.
      if (HitTest.x == 0 || HitTest.y == 0)
        HitTest = Corner;
    };
    // The hit-test points copy the corners before the clamping below changes them.
    fill(hittestlefttoppoint, lefttoppoint);
    fill(hittestrighttoppoint, righttoppoint);
    fill(hittestleftbottompoint, leftbottompoint);
    fill(hittestrightbottompoint, rightbottompoint);
  }

  mainmenurect = ReadRect(IniFile, s, "mainmenurect");
  iconrect = ReadRect(IniFile, s, "iconrect");
  mainmenupopupup = ReadBoolean(IniFile, s, "mainmenupopupup");
  borderwidth = IniFile->ReadInteger(s, "borderwidth", 0);
  formminwidth = IniFile->ReadInteger(s, "formminwidth", 0);
  mditabstransparent = ReadBoolean(IniFile, s, "mditabstransparent");
  mainmenubartransparent = ReadBoolean(IniFile, s, "mainmenubartransparent");
  cursorindex = IniFile->ReadInteger(s, "cursorindex", -1);
  autorenderinginactiveimage = ReadBoolean(IniFile, s, "autorenderinginactiveimage");
  inactiveeffect = ReadInactiveEffect(IniFile, s, "inactiveeffect");

  // Corner points are pulled into the client part, unless the skin gives none.
  if (rightbottompoint.x != lefttoppoint.x && rightbottompoint.y != lefttoppoint.y) {
    lefttoppoint.x = std::max(lefttoppoint.x, clientrect.left);
    lefttoppoint.y = std::max(lefttoppoint.y, clientrect.top);
    righttoppoint.x = std::min(righttoppoint.x, clientrect.right);
    righttoppoint.y = std::max(righttoppoint.y, clientrect.top);
    leftbottompoint.x = std::max(leftbottompoint.x, clientrect.left);
    leftbottompoint.y = std::min(leftbottompoint.y, clientrect.bottom);
    rightbottompoint.x = std::min(rightbottompoint.x, clientrect.right);
    rightbottompoint.y = std::min(rightbottompoint.y, clientrect.bottom);
  }

  sizegriparea = ReadRect(IniFile, s, "sizegriparea");
  statusbarname = IniFile->ReadString(s, "statusbarname", "");
}

void TskSkinData::AddArea(const String& Name, const TRect& Bounds)
{
  AreaList.push_back(new TskDataSkinArea(Name, Bounds));
}

void TskSkinData::LoadSkinAreas(TMemIniFile* IniFile)
{
  const int count = IniFile->ReadInteger("SKINAREAS", "count", 0);
  CheckSkinListCount(IniFile, "SKINAREAS", "count", count);
  for (int i = 0; i < count; ++i) {
    String name, rect;
    // An entry without a colon still adds an area, with an empty name and empty bounds, so area
    // positions follow the entry numbers.
    if (SplitEntry(IniFile->ReadString("SKINAREAS", IntToStr(i), ""), name, rect))
      AddArea(name, ParseRect(rect));
    else
      AddArea(name, TRect{});
  }
}

namespace {

// Reads a record list ("count" and the entries "name:kind"): each entry whose kind Create knows
// becomes a record that reads its own section; the others are skipped. Each record read is
// handed to Loaded with its fields (one list for all records, which keeps its room).
template <typename T, typename OnLoaded>
void LoadRecordList(TMemIniFile* IniFile, const String& Section, T* (*Create)(const String&, const String&),
                    std::vector<T*>& List, OnLoaded Loaded)
{
  const int count = IniFile->ReadInteger(Section, "count", 0);
  CheckSkinListCount(IniFile, Section, "count", count);
  TskFields fields;
  for (int i = 0; i < count; ++i) {
    String name, keyword;
    SplitEntry(IniFile->ReadString(Section, IntToStr(i), ""), name, keyword);
    // Unknown kinds are skipped, so list positions need not match entry numbers. The record joins
    // List before loading, so a load that throws leaves it owned and freed by ClearRecords.
    if (T* record = Create(keyword, name)) {
      List.push_back(record);
      record->LoadFields(IniFile, fields);
      Loaded(*record, fields);
    }
  }
}

} // namespace

void TskSkinData::LoadSkinObjects(TMemIniFile* IniFile)
{
  // Reads the objects without the picture index and geometry checks.
  LoadRecordList(IniFile, "SKINOBJECTS", CreateSkinObjectRecord, ObjectList, [](auto&, const TskFields&) {});
}

void TskSkinData::LoadSkinControls(TMemIniFile* IniFile)
{
  // Reads the controls without the picture index and geometry checks.
  LoadRecordList(IniFile, "SKINCONTROLS", CreateSkinControlRecord, ControlList, [](auto&, const TskFields&) {});
}

void TskSkinData::LoadCheckedRecords(TMemIniFile* IniFile, TRecordFaults& Faults)
{
  // Each record's fields are checked as it is read (no later read changes them); the faults
  // wait for the checks of the parts before the records.
  const int pictures = static_cast<int>(ActivePictures.size());
  // Only the first fault of each kind is kept, objects before controls, which is the order the
  // Check methods report them in.
  const auto check = [&](const auto& Record, const TskFields& Fields) {
    if (Faults.PictureIndex.empty())
      Faults.PictureIndex = PictureIndexFault(Fields, pictures, Record.RecordName);
    if (Faults.Geometry.empty())
      Faults.Geometry = GeometryFault(Fields, Record.RecordName);
  };
  LoadRecordList(IniFile, "SKINOBJECTS", CreateSkinObjectRecord, ObjectList, check);
  LoadRecordList(IniFile, "SKINCONTROLS", CreateSkinControlRecord, ControlList, check);
}

void TskSkinData::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Dropping references to freed components keeps the setters and loads from reaching them.
  if (AComponent == FCompressedStoredSkin)
    FCompressedStoredSkin = nullptr;
  if (AComponent == FResourceStrData)
    FResourceStrData = nullptr;
  if (AComponent == FSkinList)
    FSkinList = nullptr;
}
