// The click repeat of a held skinned button (TskSkinButton, TskSkinSpeedButton with RepeatMode):
// a timer owned by the button whose first tick, 500 ms after the press, only switches it to the
// button's repeat interval, and whose every later tick clicks the button.
#pragma once

#include <functional>

#include "platform/vcl/Timer.h"

// Starts the repeat in Timer for Owner (a repeat that runs is stopped first); OnTimer gets the
// ticks.
void StartClickRepeat(TComponent* Owner, TTimer*& Timer, std::function<void(TObject*)> OnTimer);
// Stops and frees the repeat in Timer; nothing when none runs.
void StopClickRepeat(TTimer*& Timer);
// One tick of Timer: the first switches it to Interval ms (1 at least) and answers false; every
// later one answers true (the button clicks). False without a timer.
bool ClickRepeatTick(TTimer* Timer, int Interval);
