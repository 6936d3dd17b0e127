#include "core/OutputPlaylist.h"

#include <algorithm>
#include <exception>

#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/SourceRecognition.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

void AddToPlaylist(const String& Folder, const std::vector<String>& Outputs)
{
  const String Playlist = Folder + "playlist.m3u";
  const int Attr = FileGetAttr(Playlist);
  if (Attr != -1 && (Attr & (faSymLink | faSysFile | faDirectory))) {
    AppendLog("playlist.m3u left as it is: \"" + Playlist + "\" is " +
              ((Attr & faSymLink) ? "a link" : (Attr & faDirectory) ? "a folder" : "not a regular file") +
              ", which is not followed or replaced");
    return;
  }
  TStrings* Items = Form1->playlist->GetItems();
  Items->Clear();
  try {
    if (Attr != -1) {
      // Opened without following a link: one placed after the test above is refused here.
      TFileStream In(Playlist, fmOpenRead | fmNoFollow);
      // At most one byte past the bound is read, from the file opened: a file that grows while it
      // is read, or that was placed after the test above, is measured too.
      String Text;
      char Buffer[65536];
      while (static_cast<Int64>(Text.size()) <= MaxPlaylistBytes) {
        const Int64 Want = std::min<Int64>(sizeof Buffer, MaxPlaylistBytes + 1 - static_cast<Int64>(Text.size()));
        const Int64 Got = In.Read(Buffer, Want);
        if (Got <= 0) break;
        Text.append(Buffer, static_cast<std::size_t>(Got));
      }
      if (static_cast<Int64>(Text.size()) > MaxPlaylistBytes) {
        AppendLog("playlist.m3u left as it is: \"" + Playlist + "\" is larger than " +
                  IntToStr(MaxPlaylistBytes >> 20) + " MB, more than a playlist of outputs holds");
        return;
      }
      TStringStream Read(Text);
      Items->LoadFromStream(&Read);
    }
  } catch (const std::exception& E) {
    AppendLog(String("playlist not written: ") + E.what());
    return;
  }
  for (const String& F : Outputs)
    if (F.find_first_of("\r\n") != String::npos)
      AppendLog("Left out of playlist.m3u (a playlist line cannot hold a line break): " + F);
    else if (NotInList(F, Items))
      Items->Add(F);
  try {
    const String Text = Items->GetText();
    AtomicSaveToFile(Playlist, Text.data(), Text.size(), false, false);
  } catch (const std::exception& E) {
    AppendLog(String("playlist not written: ") + E.what());
  }
}
