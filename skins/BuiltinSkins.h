// The program's own skins, packed into the program at build time.
#pragma once

#include <cstddef>

#include "skin/foundation/CompressedStoredSkin.h"

// The zlib streams of the two stored skins: the frame of the main, preview and history windows,
// and the looks of the controls and menus; and beside each the payload it inflates to, made
// with it at build time, which the program reads without inflating.
extern const unsigned char FrameSkinData[];
extern const std::size_t FrameSkinDataSize;
extern const unsigned char FrameSkinDataPayload[];
extern const std::size_t FrameSkinDataPayloadSize;
extern const unsigned char ControlsSkinData[];
extern const std::size_t ControlsSkinDataSize;
extern const unsigned char ControlsSkinDataPayload[];
extern const std::size_t ControlsSkinDataPayloadSize;

enum class TBuiltinSkin { bsFrame, bsControls };

// Fills a stored skin with one of the built-in skins (its zlib stream and its payload).
void LoadBuiltinSkin(TskCompressedStoredSkin* StoredSkin, TBuiltinSkin Skin);
