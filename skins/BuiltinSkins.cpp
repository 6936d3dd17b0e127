/*
 * Fills a stored skin with the frame skin or the controls skin, passing both its compressed stream
 * and its payload.
 */
#include "skins/BuiltinSkins.h"

void LoadBuiltinSkin(TskCompressedStoredSkin* StoredSkin, TBuiltinSkin Skin)
{
  // Any value other than bsFrame takes the controls skin.
  if (Skin == TBuiltinSkin::bsFrame)
    StoredSkin->SetCompressedData(FrameSkinData, FrameSkinDataSize, FrameSkinDataPayload, FrameSkinDataPayloadSize);
  else
    StoredSkin->SetCompressedData(ControlsSkinData, ControlsSkinDataSize, ControlsSkinDataPayload,
                                  ControlsSkinDataPayloadSize);
}
