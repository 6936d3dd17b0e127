// The repeat timer of a held skinned button (see SkinClickRepeat.h).
#include "skin/controls/SkinClickRepeat.h"

#include <algorithm>

void StartClickRepeat(TComponent* Owner, TTimer*& Timer, std::function<void(TObject*)> OnTimer)
{
  StopClickRepeat(Timer);
  Timer = new TTimer(Owner);
  Timer->SetEnabled(false);
  Timer->SetInterval(500);
  Timer->SetOnTimer(std::move(OnTimer));
  Timer->SetEnabled(true);
}

void StopClickRepeat(TTimer*& Timer)
{
  TTimer* timer = Timer;
  Timer = nullptr;
  if (timer) {
    timer->SetEnabled(false);
    delete timer;
  }
}

bool ClickRepeatTick(TTimer* Timer, int Interval)
{
  if (!Timer)
    return false;
  if (Timer->GetTag() == 0) {
    // The first tick only switches to the repeat rate.
    Timer->SetTag(1);
    Timer->SetInterval(static_cast<Cardinal>(std::max(Interval, 1)));
    return false;
  }
  return true;
}
