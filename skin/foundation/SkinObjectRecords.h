// The records of a skin's SKINOBJECTS list: the parts of a skinned form's frame (caption,
// caption buttons, labels, gauges ...) and the items of skinned menus and of the menu bar.
#pragma once

#include "skin/foundation/SkinRecordFields.h"

// Each entry gives a type, a name and an optional starting value; glowlayeralphablendvalue starts
// at 255. The same list declares the members and describes the fields, and its order is the
// reading and writing order.
#define QV_SKIN_OBJECT_FIELDS(X)                                                                                     \
  X(String, hint) X(bool, rollup) X(int, activepictureindex) X(int, activemaskpictureindex)                          \
      X(bool, skinrectinapicture) X(int, cursorindex) X(TRect, skinrect) X(TRect, activeskinrect)                    \
          X(TRect, inactiveskinrect) X(bool, morphing) X(TskMorphKind, morphkind) X(int, glowlayerpictureindex)      \
              X(int, glowlayermaskpictureindex) X(int, glowlayeroffsetx) X(int, glowlayeroffsety)                    \
                  X(int, glowlayeralphablendvalue, 255)
// The base of every SKINOBJECTS record. RecordName names the INI section. Subclasses add fields
// through their own lists and adjust values in AfterLoad.
class TskDataSkinObject : public TObject {
public:
  // Only RecordName is set here; every field takes the starting value from its declaration.
  explicit TskDataSkinObject(const String& ARecordName) : RecordName(ARecordName) {}

  // The section read by LoadFromFile and LoadFields, and erased and rewritten by SaveToFile.
  String RecordName;
  // Each list entry becomes a public member of the listed type.
  QV_SKIN_OBJECT_FIELDS(QV_SKIN_DECLARE_FIELD)

  // Reads every field from the section named RecordName.
  virtual void LoadFromFile(TMemIniFile* IniFile);
  // Reads every field as LoadFromFile does, describing them into Fields (emptied first, its
  // room kept), which then lists the fields read, as GetFields would, for checks.
  void LoadFields(TMemIniFile* IniFile, TskFields& Fields);
  // Erases the section and writes every field in reading order.
  virtual void SaveToFile(TCustomIniFile* IniFile);
  // The fields the record reads, in reading order (for tools that check skins).
  TskFields GetFields()
  {
    TskFields fields;
    // This reserves the same room LoadFields keeps, so DescribeFields can push without the list
    // growing in the common case.
    fields.reserve(SkinRecordFieldsReserve);
    DescribeFields(fields);
    return fields;
  }

protected:
  // Pushes each field into Fields in reading order. A hand-written override that keeps the base
  // fields calls this first, as TskDataSkinBitLabel does.
  virtual void DescribeFields(TskFields& Fields);
  // Called by LoadFields after every field is read, and never by SaveToFile; overrides call their
  // parent's AfterLoad first.
  virtual void AfterLoad() {}
};

// Reads only "rollup", "skinrect" and "cursorindex"; the other fields keep their starting values.
class TskDataUserObject : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;

protected:
  void DescribeFields(TskFields& Fields) override;
};

#define QV_SKIN_OBJBUTTON_FIELDS(X) X(TRect, downrect) X(TRect, disableskinrsect) X(int, groupindex, -1)
// Adds down and disabled rectangles to the base fields; groupindex starts at -1.
class TskDataSkinButton : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJBUTTON_FIELDS)
};

#define QV_SKIN_STDBUTTON_FIELDS(X)                                                                                  \
  X(TskButtonCommand, command) X(TRect, restorerect) X(TRect, restoreactiverect) X(TRect, restoredownrect)           \
      X(TRect, restoreinactiverect) X(String, restorehint)
// After loading, a standard button whose hint matches its maximise, minimise or roll-up command
// gets "Restore" as an empty restore hint.
class TskDataSkinStdButton : public TskDataSkinButton {
public:
  using TskDataSkinButton::TskDataSkinButton;
  QV_SKIN_RECORD_FIELDS(TskDataSkinButton, QV_SKIN_STDBUTTON_FIELDS)
protected:
  void AfterLoad() override;
};

// It has no fields or behaviour of its own; the keyword "mainmenubarbutton" creates it as a type
// distinct from TskDataSkinStdButton.
class TskDataSkinMainMenuBarButton : public TskDataSkinStdButton {
public:
  using TskDataSkinStdButton::TskDataSkinStdButton;
};

// Among these, animateinterval starts at 25 and glowsize at 3; every other entry has no starting
// value in the list.
#define QV_SKIN_CAPTION_FIELDS(X)                                                                                    \
  X(bool, defaultcaption) X(TRect, textrect) X(String, fontname) X(int, fontheight) X(skFontStyles, fontstyle)        \
      X(skColor, fontcolor) X(skColor, activefontcolor) X(TAlignment, alignment) X(bool, shadow)                       \
          X(skColor, shadowcolor) X(bool, light) X(skColor, lightcolor) X(skColor, activelightcolor)                    \
              X(skColor, activeshadowcolor) X(TRect, framerect) X(TRect, activeframerect) X(TRect, frametextrect)     \
                  X(int, frameleftoffset) X(int, framerightoffset) X(bool, stretcheffect) X(TRect, animateskinrect)  \
                      X(int, framecount) X(int, animateinterval, 25) X(bool, inactiveanimation) X(bool, fullframe)   \
                          X(bool, vistagloweffect) X(bool, vistaglowinactiveeffect) X(bool, gloweffect)              \
                              X(bool, glowinactiveeffect) X(int, glowsize, 3) X(skColor, glowcolor)                   \
                                  X(skColor, glowactivecolor) X(int, glowoffset) X(bool, reflectioneffect)            \
                                      X(skColor, reflactioncolor) X(skColor, reflactionactivecolor)                    \
                                          X(int, reflectionoffset)
class TskDataSkinCaption : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_CAPTION_FIELDS)
};

// fontName starts as "Arial".
#define QV_SKIN_OBJLABEL_FIELDS(X)                                                                                   \
  X(String, fontName, "Arial") X(int, fontheight) X(skFontStyles, fontstyle) X(skColor, fontcolor)                     \
      X(skColor, activefontcolor) X(TAlignment, alignment) X(String, textvalue)
class TskDataSkinLabel : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJLABEL_FIELDS)
};

#define QV_SKIN_OBJBITLABEL_FIELDS(X)                                                                                \
  X(String, textvalue) X(int, symbolwidth) X(int, symbolheight)
// Its fields are declared from the list, and DescribeFields is written by hand: the base fields,
// then the list, then symbols, transparent and transparentcolor.
class TskDataSkinBitLabel : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_OBJBITLABEL_FIELDS(QV_SKIN_DECLARE_FIELD)
  TStringList symbols;
  bool transparent = false;
  // The same number is passed as this field's default in DescribeFields.
  TColor transparentcolor = 16711935;

protected:
  void DescribeFields(TskFields& Fields) override;
  void AfterLoad() override;
};

// Adds a value range and a gauge kind to the base fields.
#define QV_SKIN_OBJGAUGE_FIELDS(X) X(int, minvalue) X(int, maxvalue) X(TskGaugeKind, kind)
class TskDataSkinGauge : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJGAUGE_FIELDS)
};

#define QV_SKIN_OBJTRACKBAR_FIELDS(X)                                                                                \
  X(TRect, buttonrect) X(TRect, activebuttonrect) X(TPoint, beginpoint) X(TPoint, endpoint) X(int, minvalue)         \
      X(int, maxvalue) X(bool, mousedownchangevalue) X(bool, buttontransparent) X(skColor, buttontransparentcolor)
// AfterLoad turns morphing off after every load.
class TskDataSkinTrackBar : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJTRACKBAR_FIELDS)
protected:
  void AfterLoad() override;
};

#define QV_SKIN_OBJFRAMEGAUGE_FIELDS(X)                                                                              \
  X(int, minvalue) X(int, maxvalue) X(int, countframes) X(TskFramesPlacement, framesplacement)
// Adds a value range, a frame count and a frame placement to the base fields.
class TskDataSkinFrameGaugeObject : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJFRAMEGAUGE_FIELDS)
};

#define QV_SKIN_OBJFRAMEREGULATOR_FIELDS(X)                                                                          \
  X(int, minvalue) X(int, maxvalue) X(int, countframes) X(TskFramesPlacement, framesplacement)                       \
      X(TskRegulatorKind, kind)
// Adds the frame gauge's fields plus a regulator kind.
class TskDataSkinFrameRegulatorObject : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJFRAMEREGULATOR_FIELDS)
};

// It has no fields beyond the base ones and no AfterLoad of its own.
class TskDataSkinSwitch : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
};

// countframes starts at 1 and timerinterval at 50. AfterLoad clears morphing and derives
// restorehint the same way a standard button does.
#define QV_SKIN_OBJANIMATE_FIELDS(X)                                                                                 \
  X(int, countframes, 1) X(bool, cycle) X(bool, buttonstyle) X(int, timerinterval, 50) X(TskButtonCommand, command)  \
      X(TRect, downskinrect) X(TRect, restorerect) X(TRect, restoreactiverect) X(TRect, restoredownrect)             \
          X(TRect, restoreinactiverect) X(String, restorehint)
class TskDataSkinAnimate : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_OBJANIMATE_FIELDS)
protected:
  void AfterLoad() override;
};

#define QV_SKIN_MENUITEM_FIELDS(X)                                                                                   \
  X(int, itemleftoffset) X(int, itemrightoffset) X(TRect, dividerrect) X(int, dividerleftoffset)                     \
      X(int, dividerrightoffset) X(TRect, textrect) X(TRect, imagerect) X(String, fontname) X(int, fontheight)       \
          X(skFontStyles, fontstyle) X(skColor, fontcolor) X(skColor, activefontcolor) X(skColor, unenabledfontcolor)    \
              X(bool, stretcheffect) X(bool, inactivestretcheffect) X(bool, dividerstretcheffect)                    \
                  X(TRect, animateskinrect) X(int, framecount) X(int, animateinterval, 25) X(bool, inactiveanimation) \
                      X(bool, useimagecolor) X(skColor, imagecolor) X(skColor, activeimagecolor)                       \
                          X(bool, inactivetransparent) X(TRect, checkimagerect) X(TRect, activecheckimagerect)       \
                              X(TRect, radioimagerect) X(TRect, activeradioimagerect) X(TRect, arrowimagerect)       \
                                  X(TRect, activearrowimagerect)
// AfterLoad gives each active check, radio and arrow image rectangle without area the value of its
// normal counterpart.
class TskDataSkinMenuItem : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_MENUITEM_FIELDS)
protected:
  void AfterLoad() override;
};

#define QV_SKIN_MAINMENUITEM_FIELDS(X)                                                                               \
  X(int, itemleftoffset) X(int, itemrightoffset) X(TRect, downrect) X(TRect, textrect) X(String, fontname)           \
      X(int, fontheight) X(skFontStyles, fontstyle) X(skColor, fontcolor) X(skColor, activefontcolor)                   \
          X(skColor, downfontcolor) X(skColor, unenabledfontColor) X(bool, stretcheffect) X(TRect, animateskinrect)    \
              X(int, framecount) X(int, animateinterval, 25) X(bool, inactiveanimation)
// Fields of a menu bar item: offsets, a down rectangle, text font and colours, and a frame
// animation whose interval starts at 25.
class TskDataSkinMainMenuItem : public TskDataSkinObject {
public:
  using TskDataSkinObject::TskDataSkinObject;
  QV_SKIN_RECORD_FIELDS(TskDataSkinObject, QV_SKIN_MAINMENUITEM_FIELDS)
};

// Same fields as TskDataSkinMainMenuItem; the keyword "mainmenubaritem" creates it as a distinct
// type.
class TskDataSkinMainMenuBarItem : public TskDataSkinMainMenuItem {
public:
  using TskDataSkinMainMenuItem::TskDataSkinMainMenuItem;
};

// The record of a SKINOBJECTS entry for its type keyword, or nullptr for a keyword that names
// none. Keywords compare exactly.
TskDataSkinObject* CreateSkinObjectRecord(const String& Keyword, const String& RecordName);
