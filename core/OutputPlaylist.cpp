#include "core/OutputPlaylist.h"

#include <exception>

#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/SourceRecognition.h"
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
      Items->LoadFromStream(&In);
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
    AtomicSaveToFile(Playlist, Text.data(), Text.size(), false);
  } catch (const std::exception& E) {
    AppendLog(String("playlist not written: ") + E.what());
  }
}
