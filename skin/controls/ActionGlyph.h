#pragma once
// The glyph a button takes from its action: when the action's list has images and the button's
// glyph is empty, the action's image is drawn into the glyph on clFuchsia (the colour glyphs are
// drawn transparent by). Shared by the push and speed buttons' ActionChange.
class TBitmap;
class TObject;

// Whether Glyph took the image of the action Sender (the caller repaints then).
bool GlyphFromAction(TBitmap* Glyph, TObject* Sender);
