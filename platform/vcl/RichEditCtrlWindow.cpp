// The "RICHEDIT20A" window class as this system needs it: a read-only view of formatted text.
// It takes plain text or a small subset of RTF (paragraphs and line breaks, bold, italic,
// underline, font size, colours from the colour table, paragraph alignment, escaped and hex
// characters; other groups and control words are skipped), wraps it to the window width and
// scrolls vertically (and horizontally without wrapping) in pixels. Its text can be selected
// with the mouse (Shift extends) or Ctrl+A and copied with Ctrl+C, Ctrl+Insert or WM_COPY;
// selection offsets count the bytes of the plain text (paragraphs joined by CR LF).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/CommonControlWindow.h"
#include "platform/vcl/RichEditCtrl.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "platform/vcl/ViewCtrlsConsts.h"
#include "platform/vcl/ViewCtrlsShared.h"

namespace {

// Character formatting of a run. The ordering lets it key the font cache, and it also serves as
// equality wherever two formats are compared with !(a < b) && !(b < a).
struct TFmt {
  bool Bold = false, Italic = false, Underline = false;
  int HalfPoints = 0;              // 0 = the window font's size
  COLORREF Color = CLR_INVALID;    // the default colour
  // Compares field by field through std::tie, so two formats are equivalent only when all five
  // fields match.
  bool operator<(const TFmt& O) const {
    return std::tie(Bold, Italic, Underline, HalfPoints, Color) <
           std::tie(O.Bold, O.Italic, O.Underline, O.HalfPoints, O.Color);
  }
};

// A stretch of one paragraph's text in a single format; the RTF reader merges neighbouring text of
// equal format into one run.
struct TRun {
  String Text;
  TFmt Fmt;
};

// One paragraph. Paragraphs hold no line-break characters; PlainText joins them with CR LF.
struct TPara {
  int Align = -1;  // 0 left, 1 centre, 2 right, -1 as the window's style says
  std::vector<TRun> Runs;
};

// A part of a laid-out line drawn with one TextOutA call. X is relative to the text area, which
// starts 2 pixels in from the client edge, and is measured before scrolling.
struct TPiece {
  int X = 0;
  String Text;
  TFmt Fmt;
  size_t Start = 0;  // offset of Text in the plain text
};

// A visual line. Y counts pixels from the top of the content. Ascent is the largest ascent of its
// pieces, so that every piece can be drawn on one baseline.
struct TLine {
  int Y = 0, Height = 0, Ascent = 0, Width = 0;
  size_t Start = 0, End = 0;  // plain-text offsets of the line's first character and past its last
  std::vector<TPiece> Pieces;
};

// Per-window state. Doc starts with one empty paragraph, so an empty control still lays out one
// line. Dirty and LaidWidth decide when Layout must rebuild Lines; LaidWidth -1 matches no width,
// so the first Layout always runs.
struct TRichState {
  std::vector<TPara> Doc{TPara{}};
  std::vector<TLine> Lines;
  int ContentHeight = 0, ContentWidth = 0;
  int ScrollY = 0, ScrollX = 0;
  HFONT Font = nullptr;
  std::map<TFmt, HFONT> Fonts;
  COLORREF Back = CLR_INVALID, Text = CLR_INVALID;
  bool Dirty = true;
  int LaidWidth = -1;
  int WheelRest = 0;  // wheel turns not yet scrolled
  LPARAM EventMask = 0;
  int RequestedHeight = -1;  // the content height last asked for with EN_REQUESTRESIZE
  size_t Anchor = 0, Caret = 0;  // the selection: where it began and where it ends now
  bool Selecting = false;        // the left button went down here and is held
};

// The state of every rich edit window, keyed by its handle. StateOf makes an entry on the window's
// first message and WM_NCDESTROY removes it.
std::map<HWND, std::unique_ptr<TRichState>>& States() {
  static std::map<HWND, std::unique_ptr<TRichState>> Map;
  return Map;
}

// operator[] inserts an empty pointer for an unknown window, which is then filled, so this always
// returns a usable state.
TRichState& StateOf(HWND Wnd) {
  auto& P = States()[Wnd];
  if (!P) P = std::make_unique<TRichState>();
  return *P;
}

// Deletes each cached font. This is needed whenever the base font changes, because every cached
// font was derived from it.
void FreeFonts(TRichState& S) {
  for (auto& [F, H] : S.Fonts) DeleteObject(H);
  S.Fonts.clear();
}

// Gives the font for a format, derived from the window font (or the stock GUI font when none was
// set) and cached per format until FreeFonts.
HFONT FontFor(TRichState& S, const TFmt& F) {
  auto It = S.Fonts.find(F);
  if (It != S.Fonts.end()) return It->second;
  LOGFONTA LF{};
  if (S.Font) GetObjectA(S.Font, sizeof LF, &LF);
  else GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof LF, &LF);
  // Converts half-points to pixels at 96 per inch, rounded: \fs24 (12 pt) gives -(2304 + 72) / 144
  // = -16. The height is negative so that it names the character height rather than the cell
  // height.
  if (F.HalfPoints > 0) LF.lfHeight = -(F.HalfPoints * 96 + 72) / 144;
  if (F.Bold) LF.lfWeight = FW_BOLD;
  if (F.Italic) LF.lfItalic = 1;
  if (F.Underline) LF.lfUnderline = 1;
  HFONT H = CreateFontIndirectA(&LF);
  S.Fonts[F] = H;
  return H;
}

// --- RTF reading -------------------------------------------------------------------------------

class TRtfReader {
public:
  // Keeps only a reference, so Source must outlive the reader; SetContent builds and uses the
  // reader within one expression.
  explicit TRtfReader(const String& Source) : Src(Source) {}

  // Walks the source once, keeping the current format, skip flag and alignment. Each '{' saves
  // these three values and each '}' restores them. Text goes to the last paragraph through Emit,
  // and paragraph words start a new paragraph.
  std::vector<TPara> Read() {
    Doc.assign(1, TPara{});
    struct TGroup {
      TFmt Fmt;
      bool Skip;
      int Align;
    };
    std::vector<TGroup> Stack;
    TFmt Fmt;
    bool Skip = false;
    int Align = 0;
    bool InColorTable = false;
    int Red = 0, Green = 0, Blue = 0;
    size_t P = 0;
    while (P < Src.size()) {
      char C = Src[P];
      if (C == '{') {
        Stack.push_back({Fmt, Skip, Align});
        ++P;
        continue;
      }
      if (C == '}') {
        // Leaving the group that opened \colortbl ends the table. Stack still holds that group's
        // entry at this point, hence the <=.
        if (InColorTable && Stack.size() <= ColorTableDepth) InColorTable = false;
        if (!Stack.empty()) {
          Fmt = Stack.back().Fmt;
          Skip = Stack.back().Skip;
          Align = Stack.back().Align;
          Stack.pop_back();
        }
        ++P;
        continue;
      }
      // Raw line ends are not text in RTF; paragraphs come only from \par, \sect and \line.
      if (C == '\r' || C == '\n') {
        ++P;
        continue;
      }
      if (C != '\\') {
        // Inside the colour table each ';' closes one entry, using the red, green and blue values
        // seen since the previous one. For "{\colortbl;\red255\green0\blue0;}", entry 0 is
        // RGB(0,0,0) from the empty first entry and entry 1 is RGB(255,0,0).
        if (InColorTable && C == ';') {
          Colors.push_back(RGB(Red, Green, Blue));
          Red = Green = Blue = 0;
        } else if (!Skip && !InColorTable) {
          Emit(String(1, C), Fmt, Align);
        }
        ++P;
        continue;
      }
      // A control symbol or word.
      ++P;
      // A backslash at the very end of the source is dropped.
      if (P >= Src.size()) break;
      char N = Src[P];
      // An escaped backslash or brace is literal text.
      if (N == '\\' || N == '{' || N == '}') {
        if (!Skip) Emit(String(1, N), Fmt, Align);
        ++P;
        continue;
      }
      // \'hh turns two hex digits into one byte of text; without both digits only the quote is
      // consumed.
      if (N == '\'') {
        int V = 0;
        if (P + 2 < Src.size() + 0 && std::isxdigit(static_cast<unsigned char>(Src[P + 1])) &&
            std::isxdigit(static_cast<unsigned char>(Src[P + 2]))) {
          V = std::stoi(Src.substr(P + 1, 2), nullptr, 16);
          P += 3;
          if (!Skip) Emit(String(1, static_cast<char>(V)), Fmt, Align);
        } else {
          ++P;
        }
        continue;
      }
      // \* marks a destination to ignore: the rest of the current group is skipped, and its '}'
      // restores the flag.
      if (N == '*') {
        Skip = true;
        ++P;
        continue;
      }
      // Other control symbols: \~ becomes a space and \_ a hyphen; \- and any others are ignored.
      if (!std::isalpha(static_cast<unsigned char>(N))) {
        if (N == '~' && !Skip) Emit(" ", Fmt, Align);
        if (N == '-' || N == '_') {
          if (!Skip && N == '_') Emit("-", Fmt, Align);
        }
        ++P;
        continue;
      }
      // A control word is its letters, then an optional signed number, then at most one space,
      // which is consumed.
      size_t Start = P;
      while (P < Src.size() && std::isalpha(static_cast<unsigned char>(Src[P]))) ++P;
      String Word = Src.substr(Start, P - Start);
      bool HasArg = false;
      int Arg = 0;
      size_t NumStart = P;
      if (P < Src.size() && (Src[P] == '-' || std::isdigit(static_cast<unsigned char>(Src[P])))) {
        ++P;
        while (P < Src.size() && std::isdigit(static_cast<unsigned char>(Src[P]))) ++P;
        String Num = Src.substr(NumStart, P - NumStart);
        // A lone '-' or a number of ten or more characters gives no argument, which keeps
        // std::stoi from overflowing. For example, \fs24 gives Arg 24, while \b gives no argument.
        if (Num != "-" && Num.size() < 10) {
          Arg = std::stoi(Num);
          HasArg = true;
        }
      }
      if (P < Src.size() && Src[P] == ' ') ++P;  // the delimiter belongs to the word
      // Toggles are on with no argument or a non-zero one: \b and \b1 set bold, and \b0 clears it.
      bool On = !HasArg || Arg != 0;
      if (Word == "colortbl") {
        InColorTable = true;
        ColorTableDepth = Stack.size();
        Colors.clear();
      } else if (InColorTable) {
        if (Word == "red") Red = Arg;
        else if (Word == "green") Green = Arg;
        else if (Word == "blue") Blue = Arg;
      } else if (Word == "fonttbl" || Word == "stylesheet" || Word == "info" || Word == "pict" ||
                 Word == "header" || Word == "footer" || Word == "object" || Word == "filetbl" ||
                 Word == "listtable" || Word == "listoverridetable" || Word == "rsidtbl" || Word == "generator" ||
                 Word == "themedata" || Word == "colorschememapping" || Word == "latentstyles" ||
                 Word == "datastore" || Word == "xmlnstbl" || Word == "pntext" || Word == "pntxta" ||
                 Word == "pntxtb" || Word == "fldinst") {
        // These destinations hold no shown text, so the whole group is skipped until its '}'
        // restores Skip.
        Skip = true;
      } else if (Skip) {
        // inside a skipped destination
      } else if (Word == "par" || Word == "sect") {
        // \par fixes the alignment of the paragraph it ends. The new paragraph starts at -1 until
        // text or another break sets it.
        Doc.back().Align = Align;
        Doc.push_back(TPara{});
      } else if (Word == "line") {
        // \line is shown as a paragraph break as well, and both sides keep the current alignment
        // even when the new paragraph stays empty.
        Doc.back().Align = Align;
        Doc.push_back(TPara{});
        Doc.back().Align = Align;
      } else if (Word == "tab") {
        // A tab becomes four spaces, as in ReadPlain.
        Emit("    ", Fmt, Align);
      } else if (Word == "b") {
        Fmt.Bold = On;
      } else if (Word == "i") {
        Fmt.Italic = On;
      } else if (Word == "ul") {
        Fmt.Underline = On;
      } else if (Word == "ulnone") {
        Fmt.Underline = false;
      } else if (Word == "fs") {
        // Sizes outside 1..1999 half-points fall back to the window font's size.
        Fmt.HalfPoints = HasArg && Arg > 0 && Arg < 2000 ? Arg : 0;
      } else if (Word == "cf") {
        // Index 0 and indexes beyond the table give the default colour.
        Fmt.Color = HasArg && Arg > 0 && Arg < static_cast<int>(Colors.size()) ? Colors[static_cast<size_t>(Arg)]
                                                                              : CLR_INVALID;
      } else if (Word == "plain") {
        // \plain resets only the character format; alignment stays.
        Fmt = TFmt{};
      } else if (Word == "pard") {
        // \pard returns to the window's own alignment. \qj is drawn left-aligned.
        Align = -1;
      } else if (Word == "qc") {
        Align = 1;
      } else if (Word == "qr") {
        Align = 2;
      } else if (Word == "ql" || Word == "qj") {
        Align = 0;
      } else if (Word == "u") {
        // A Unicode character: shown as its cp1252 byte when there is one, else '?'; the
        // replacement character that follows is skipped.
        int Code = Arg < 0 ? Arg + 65536 : Arg;
        Emit(String(1, Code < 256 ? static_cast<char>(Code) : '?'), Fmt, Align);
        // Skips one replacement character: either a plain one, or a \'hh escape of four
        // characters.
        if (P < Src.size() && Src[P] != '\\' && Src[P] != '{' && Src[P] != '}') ++P;
        else if (P + 3 < Src.size() && Src[P] == '\\' && Src[P + 1] == '\'') P += 4;
      } else if (Word == "emdash") {
        Emit("\x97", Fmt, Align);
      } else if (Word == "endash") {
        Emit("\x96", Fmt, Align);
      } else if (Word == "bullet") {
        Emit("\x95", Fmt, Align);
      } else if (Word == "lquote") {
        Emit("\x91", Fmt, Align);
      } else if (Word == "rquote") {
        Emit("\x92", Fmt, Align);
      } else if (Word == "ldblquote") {
        Emit("\x93", Fmt, Align);
      } else if (Word == "rdblquote") {
        Emit("\x94", Fmt, Align);
      }
    }
    // A trailing \par leaves an empty last paragraph, as the rich edit shows it.
    if (Doc.size() > 1 && Doc.back().Runs.empty()) Doc.pop_back();
    return Doc;
  }

private:
  // Appends text to the last paragraph and sets that paragraph's alignment to the current one.
  // Text in the same format as the last run extends that run.
  void Emit(const String& Text, const TFmt& Fmt, int Align) {
    TPara& P = Doc.back();
    P.Align = Align;
    if (!P.Runs.empty() && !(P.Runs.back().Fmt < Fmt) && !(Fmt < P.Runs.back().Fmt))
      P.Runs.back().Text += Text;
    else
      P.Runs.push_back({Text, Fmt});
  }

  const String& Src;
  std::vector<TPara> Doc;
  // Starts with one default entry at index 0; \colortbl clears the list and the table's own
  // entries replace it.
  std::vector<COLORREF> Colors{CLR_INVALID};
  size_t ColorTableDepth = 0;
};

// Only a leading "{\rtf" counts, so anything before it, even a space, makes the content plain
// text.
bool IsRtf(const String& S) { return S.compare(0, 5, "{\\rtf") == 0; }

// Each CR LF, lone CR or lone LF starts a new paragraph, and tabs become four spaces. For example,
// "a\r\nb\n" gives three paragraphs: "a", "b" and an empty one. Unlike the RTF reader, a trailing
// break is kept.
std::vector<TPara> ReadPlain(const String& S) {
  std::vector<TPara> Doc(1);
  String Cur;
  auto Flush = [&] {
    if (!Cur.empty()) Doc.back().Runs.push_back({Cur, TFmt{}});
    Cur.clear();
  };
  for (size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C == '\r' || C == '\n') {
      Flush();
      if (C == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
      Doc.push_back(TPara{});
    } else if (C == '\t') {
      Cur += "    ";
    } else {
      Cur += C;
    }
  }
  Flush();
  return Doc;
}

// Joins the paragraphs with CR LF. Every selection and plain-text offset in this file indexes this
// string, so Layout's offsets must count the same bytes.
String PlainText(const TRichState& S) {
  String Result;
  for (size_t I = 0; I < S.Doc.size(); ++I) {
    if (I) Result += "\r\n";
    for (const TRun& R : S.Doc[I].Runs) Result += R.Text;
  }
  return Result;
}

// --- layout and painting -----------------------------------------------------------------------

void Layout(HWND Wnd, TRichState& S) {
  // Lays out Doc into Lines for the current client width, wrapping at word ends when the style
  // lacks ES_AUTOHSCROLL. It gives each piece its plain-text offset and sets ContentHeight and
  // ContentWidth.
  RECT C{};
  GetClientRect(Wnd, &C);
  bool Wrap = !(GetWindowLongA(Wnd, GWL_STYLE) & ES_AUTOHSCROLL);
  // Leaves two pixels of margin on each side, and at least 1 pixel of width so that a zero-width
  // window still lays out.
  int Avail = std::max(1, static_cast<int>(C.right) - 4);
  const DWORD Style = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE));
  const int WindowAlign = (Style & ES_CENTER) ? 1 : (Style & ES_RIGHT) ? 2 : 0;
  // Without wrapping the width does not matter, so -2 stands for every width and a resize alone
  // rebuilds nothing. With wrapping, any change of Avail rebuilds the layout.
  if (!S.Dirty && S.LaidWidth == (Wrap ? Avail : -2)) return;
  S.Dirty = false;
  S.LaidWidth = Wrap ? Avail : -2;
  S.Lines.clear();
  // Measures on the screen DC. Metrics selects fonts into it, and the last one selected stays
  // there.
  HDC DC = GetDC(nullptr);
  int Y = 0;
  S.ContentWidth = 0;
  size_t Offset = 0;
  for (const TPara& P : S.Doc) {
    TLine Line;
    Line.Start = Offset;
    auto Metrics = [&](const TFmt& F, int& H, int& A) {
      SelectObject(DC, FontFor(S, F));
      TEXTMETRICA TM{};
      GetTextMetricsA(DC, &TM);
      H = TM.tmHeight;
      A = TM.tmAscent;
    };
    // Closes the current line. An empty line takes its height from the paragraph's first format;
    // then the line is shifted for its alignment, and a new line begins at the same offset.
    auto Finish = [&] {
      if (Line.Height == 0) Metrics(P.Runs.empty() ? TFmt{} : P.Runs.front().Fmt, Line.Height, Line.Ascent);
      const int Align = P.Align >= 0 ? P.Align : WindowAlign;
      // Centring splits the free space: with Avail 200 and a 120-pixel line, the pieces move right
      // by 40, and right alignment moves them by 80. A line wider than Avail gets a negative shift
      // and is not moved, and without wrapping no line is moved.
      int Shift = Align == 1 ? (Avail - Line.Width) / 2 : Align == 2 ? Avail - Line.Width : 0;
      if (Wrap && Shift > 0)
        for (TPiece& Pc : Line.Pieces) Pc.X += Shift;
      Line.Y = Y;
      Line.End = Offset;
      Y += Line.Height;
      S.ContentWidth = std::max(S.ContentWidth, Line.Width);
      S.Lines.push_back(std::move(Line));
      Line = TLine{};
      Line.Start = Offset;
    };
    for (const TRun& R : P.Runs) {
      int H = 0, A = 0;
      Metrics(R.Fmt, H, A);
      // Words with their trailing blanks.
      size_t I = 0;
      // Splits the run into words, each keeping its trailing blanks, so "ab  cd" gives "ab  " and
      // "cd".
      while (I < R.Text.size()) {
        size_t J = I;
        while (J < R.Text.size() && R.Text[J] != ' ') ++J;
        while (J < R.Text.size() && R.Text[J] == ' ') ++J;
        String Word = R.Text.substr(I, J - I);
        SIZE Sz{};
        GetTextExtentPoint32A(DC, Word.c_str(), static_cast<int>(Word.size()), &Sz);
        String Trimmed = Word;
        while (!Trimmed.empty() && Trimmed.back() == ' ') Trimmed.pop_back();
        SIZE TrimSz{};
        if (!Trimmed.empty()) GetTextExtentPoint32A(DC, Trimmed.c_str(), static_cast<int>(Trimmed.size()), &TrimSz);
        // Only the word without its blanks must fit, so trailing spaces may hang past the edge. A
        // word that is first on its line is placed even when it is wider than Avail.
        if (Wrap && !Line.Pieces.empty() && Line.Width + TrimSz.cx > Avail) Finish();
        // A word in the same format as the previous piece extends that piece, so a line needs one
        // piece per change of format.
        if (!Line.Pieces.empty() && !(Line.Pieces.back().Fmt < R.Fmt) && !(R.Fmt < Line.Pieces.back().Fmt))
          Line.Pieces.back().Text += Word;
        else
          Line.Pieces.push_back({Line.Width, Word, R.Fmt, Offset});
        Offset += Word.size();
        Line.Width += Sz.cx;
        Line.Height = std::max(Line.Height, H);
        Line.Ascent = std::max(Line.Ascent, A);
        I = J;
      }
    }
    Finish();
    // Matches the CR LF that PlainText puts between paragraphs. It is also added after the last
    // paragraph, but Offset is not read after that.
    Offset += 2;  // the CR LF between paragraphs
  }
  ReleaseDC(nullptr, DC);
  S.ContentHeight = Y;
}

// --- selection ---------------------------------------------------------------------------------

size_t SelMin(const TRichState& S) { return std::min(S.Anchor, S.Caret); }
size_t SelMax(const TRichState& S) { return std::max(S.Anchor, S.Caret); }

// Returns the width in pixels of the first N bytes of Text in the font selected into DC, or 0 when
// N is 0.
int PrefixWidth(HDC DC, const String& Text, size_t N) {
  SIZE Sz{};
  if (N > 0) GetTextExtentPoint32A(DC, Text.c_str(), static_cast<int>(N), &Sz);
  return Sz.cx;
}

// The plain-text offset of the character boundary nearest to the client point (X, Y): above the
// text its start, below it its end.
size_t OffsetAt(HWND Wnd, TRichState& S, int X, int Y) {
  // Picks the first line whose bottom lies below the point, or the last line for points under the
  // text. It then finds the boundary on that line nearest in measured prefix width.
  Layout(Wnd, S);
  if (S.Lines.empty()) return 0;
  const int DocY = Y + S.ScrollY;
  if (DocY < 0) return 0;
  const TLine* L = &S.Lines.back();
  for (const TLine& Line : S.Lines)
    if (DocY < Line.Y + Line.Height) {
      L = &Line;
      break;
    }
  const int DocX = X - 2 + S.ScrollX;
  size_t Best = L->Start;
  // The line start, at its first piece's X, is the first candidate. Only a strictly nearer
  // boundary replaces a candidate, so on a tie the earlier offset wins.
  int BestDistance = std::abs(DocX - (L->Pieces.empty() ? 0 : L->Pieces.front().X));
  HDC DC = GetDC(nullptr);
  for (const TPiece& P : L->Pieces) {
    SelectObject(DC, FontFor(S, P.Fmt));
    for (size_t K = 0; K <= P.Text.size(); ++K) {
      // Only between whole characters (a character beyond ASCII is several bytes).
      if (K < P.Text.size() && (static_cast<unsigned char>(P.Text[K]) & 0xC0) == 0x80) continue;
      const int Distance = std::abs(DocX - (P.X + PrefixWidth(DC, P.Text, K)));
      if (Distance < BestDistance) {
        BestDistance = Distance;
        Best = P.Start + K;
      }
    }
  }
  ReleaseDC(nullptr, DC);
  return std::min(Best, L->End);
}

// Clamps both ends to the text length, and repaints only when the selection actually changed.
void Select(HWND Wnd, TRichState& S, size_t Anchor, size_t Caret) {
  const size_t Length = PlainText(S).size();
  Anchor = std::min(Anchor, Length);
  Caret = std::min(Caret, Length);
  if (Anchor == S.Anchor && Caret == S.Caret) return;
  S.Anchor = Anchor;
  S.Caret = Caret;
  InvalidateRect(Wnd, nullptr, TRUE);
}

// Puts the selected bytes on the clipboard as CF_TEXT. Nothing happens with an empty selection or
// when the clipboard cannot be opened.
void CopySelection(HWND Wnd, TRichState& S) {
  const size_t A = SelMin(S), B = SelMax(S);
  if (A == B || !OpenClipboard(Wnd)) return;
  EmptyClipboard();
  const String Text = PlainText(S).substr(A, B - A);
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  if (Mem) {
    if (auto* P = static_cast<char*>(GlobalLock(Mem))) {
      std::memcpy(P, Text.c_str(), Text.size() + 1);
      GlobalUnlock(Mem);
      // Once SetClipboardData succeeds, the clipboard owns the memory; on failure it is freed
      // here.
      if (!SetClipboardData(CF_TEXT, Mem)) GlobalFree(Mem);
    } else {
      GlobalFree(Mem);
    }
  }
  CloseClipboard();
}

// Clamps the scroll positions into range and updates both scroll bars. For example, a
// ContentHeight of 500 in a 200-pixel client allows ScrollY from 0 to 300, and content that fits
// forces 0.
void UpdateScroll(HWND Wnd, TRichState& S) {
  Layout(Wnd, S);
  RECT C{};
  GetClientRect(Wnd, &C);
  S.ScrollY = std::max(0, std::min(S.ScrollY, S.ContentHeight - static_cast<int>(C.bottom)));
  S.ScrollX = std::max(0, std::min(S.ScrollX, S.ContentWidth + 4 - static_cast<int>(C.right)));
  SCROLLINFO SI{};
  SI.cbSize = sizeof SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0;
  // nMax is the last content pixel and nPage the client extent, so the thumb shows the visible
  // share of the content.
  SI.nMax = std::max(0, S.ContentHeight - 1);
  SI.nPage = static_cast<UINT>(std::max<LONG>(C.bottom, 0));
  SI.nPos = S.ScrollY;
  SetScrollInfo(Wnd, SB_VERT, &SI, TRUE);
  SI.nMax = std::max(0, S.ContentWidth + 4 - 1);
  SI.nPage = static_cast<UINT>(std::max<LONG>(C.right, 0));
  SI.nPos = S.ScrollX;
  SetScrollInfo(Wnd, SB_HORZ, &SI, TRUE);
}

// Fills the background, then draws the pieces of each visible line. Selected parts are filled with
// the highlight colour and then redrawn over it in the highlight text colour.
void Paint(HWND Wnd, HDC DC, TRichState& S) {
  Layout(Wnd, S);
  RECT C{};
  GetClientRect(Wnd, &C);
  HBRUSH Back = CreateSolidBrush(S.Back != CLR_INVALID ? S.Back : GetSysColor(COLOR_WINDOW));
  ::FillRect(DC, &C, Back);
  DeleteObject(Back);
  SetBkMode(DC, TRANSPARENT);
  COLORREF Default = S.Text != CLR_INVALID ? S.Text : GetSysColor(COLOR_WINDOWTEXT);
  // A disabled window shows all text grey, ignoring colours from the RTF.
  if (!IsWindowEnabled(Wnd)) Default = GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ Old = SelectObject(DC, FontFor(S, TFmt{}));
  for (const TLine& L : S.Lines) {
    int Y = L.Y - S.ScrollY;
    // Skips lines above the client and stops at the first line below it; this works because lines
    // are stored in Y order.
    if (Y + L.Height <= 0) continue;
    if (Y >= C.bottom) break;
    for (const TPiece& P : L.Pieces) {
      SelectObject(DC, FontFor(S, P.Fmt));
      TEXTMETRICA TM{};
      GetTextMetricsA(DC, &TM);
      SetTextColor(DC, P.Fmt.Color != CLR_INVALID && IsWindowEnabled(Wnd) ? P.Fmt.Color : Default);
      // Aligns baselines: with a line ascent of 20 and a piece ascent of 13, the piece is drawn 7
      // pixels lower.
      const int X = 2 + P.X - S.ScrollX, Top = Y + L.Ascent - TM.tmAscent;
      TextOutA(DC, X, Top, P.Text.c_str(), static_cast<int>(P.Text.size()));
      // The selected part of the piece, highlighted.
      const size_t From = std::max(SelMin(S), P.Start), To = std::min(SelMax(S), P.Start + P.Text.size());
      if (From < To) {
        const int X0 = X + PrefixWidth(DC, P.Text, From - P.Start), X1 = X + PrefixWidth(DC, P.Text, To - P.Start);
        RECT R{X0, Y, X1, Y + L.Height};
        HBRUSH Mark = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        ::FillRect(DC, &R, Mark);
        DeleteObject(Mark);
        SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(DC, X0, Top, P.Text.c_str() + (From - P.Start), static_cast<int>(To - From));
      }
    }
  }
  SelectObject(DC, Old);
}

// With ENM_REQUESTRESIZE, tells the parent the size the content needs: when that height
// changed, or always when Force is set (EM_REQUESTRESIZE).
void RequestResize(HWND Wnd, TRichState& S, bool Force) {
  if (!(S.EventMask & ENM_REQUESTRESIZE)) return;
  Layout(Wnd, S);
  // RequestedHeight starts at -1, so the first request always goes out.
  if (!Force && S.ContentHeight == S.RequestedHeight) return;
  S.RequestedHeight = S.ContentHeight;
  HWND Parent = GetParent(Wnd);
  if (!Parent) return;
  REQRESIZE R;
  R.nmhdr.hwndFrom = Wnd;
  R.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(Wnd, GWLP_ID));
  R.nmhdr.code = EN_REQUESTRESIZE;
  GetClientRect(Wnd, &R.rc);
  // The rectangle keeps the client width; only its height reports the content.
  R.rc.bottom = R.rc.top + S.ContentHeight;
  SendMessageA(Parent, WM_NOTIFY, static_cast<WPARAM>(R.nmhdr.idFrom), reinterpret_cast<LPARAM>(&R));
}

// Replaces the document and resets the selection and scrolling to the start. It then updates the
// scroll bars, repaints, and asks for a resize if the height changed.
void SetContent(HWND Wnd, TRichState& S, const String& Text, bool Rtf) {
  S.Doc = Rtf ? TRtfReader(Text).Read() : ReadPlain(Text);
  S.Dirty = true;
  S.Anchor = S.Caret = 0;
  S.ScrollX = S.ScrollY = 0;
  UpdateScroll(Wnd, S);
  InvalidateRect(Wnd, nullptr, TRUE);
  RequestResize(Wnd, S, false);
}

// One scroll line is the first line's height, or 16 pixels when there are no lines.
int LineStep(TRichState& S) { return S.Lines.empty() ? 16 : std::max(1, S.Lines.front().Height); }

// Scrolls to the given pixel positions. UpdateScroll clamps them, and the window repaints only
// when a position actually moved.
void ScrollTo(HWND Wnd, TRichState& S, int Y, int X) {
  int OldY = S.ScrollY, OldX = S.ScrollX;
  S.ScrollY = Y;
  S.ScrollX = X;
  UpdateScroll(Wnd, S);
  if (S.ScrollY != OldY || S.ScrollX != OldX) InvalidateRect(Wnd, nullptr, TRUE);
}

// Sends EN_CHANGE through WM_COMMAND, with the control ID in the low word.
void NotifyChange(HWND Wnd) {
  HWND Parent = GetParent(Wnd);
  if (Parent)
    SendMessageA(Parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrA(Wnd, GWLP_ID)), EN_CHANGE),
                 reinterpret_cast<LPARAM>(Wnd));
}

LRESULT RichEditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // This is the window's last message, so its fonts and state are freed here. Any later message
  // for the same handle would make a fresh state through StateOf.
  if (Msg == WM_NCDESTROY) {
    auto It = States().find(Wnd);
    if (It != States().end()) {
      FreeFonts(*It->second);
      States().erase(It);
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  }
  TRichState& S = StateOf(Wnd);
  switch (Msg) {
    case WM_SETTEXT: {
      // A null pointer clears the text; content starting with "{\rtf" is read as RTF.
      String Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
      SetContent(Wnd, S, Text, IsRtf(Text));
      NotifyChange(Wnd);
      return TRUE;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(PlainText(S).size());
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(LParam);
      if (!Buffer || WParam == 0) return 0;
      String Text = PlainText(S);
      // Copies at most WParam - 1 bytes plus a terminator. With WParam 5 and the text "Hello
      // world", the buffer gets "Hell" and 4 is returned.
      size_t N = std::min(Text.size(), static_cast<size_t>(WParam) - 1);
      std::memcpy(Buffer, Text.data(), N);
      Buffer[N] = '\0';
      return static_cast<LRESULT>(N);
    }
    case EM_STREAMIN: {
      auto* Stream = reinterpret_cast<EDITSTREAM*>(LParam);
      if (!Stream || !Stream->pfnCallback) return 0;
      String Data;
      BYTE Buffer[4096];
      // Reads in 4096-byte blocks until the callback reports an error or returns nothing. On an
      // error, the content stays as it was and 0 is returned.
      for (;;) {
        LONG Got = 0;
        Stream->dwError = Stream->pfnCallback(Stream->dwCookie, Buffer, sizeof Buffer, &Got);
        if (Stream->dwError != 0 || Got <= 0) break;
        Data.append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(Got));
      }
      if (Stream->dwError != 0) return 0;
      // RTF is asked for but plain text came: shown as text, as the rich edit does.
      SetContent(Wnd, S, Data, (WParam & SF_RTF) && IsRtf(Data));
      NotifyChange(Wnd);
      return static_cast<LRESULT>(PlainText(S).size());
    }
    case EM_SETBKGNDCOLOR: {
      // Returns the previous colour, which is the system window colour when none was set. A
      // non-zero WParam goes back to the system colour.
      COLORREF Old = S.Back == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : S.Back;
      S.Back = WParam ? CLR_INVALID : static_cast<COLORREF>(LParam);
      InvalidateRect(Wnd, nullptr, TRUE);
      return static_cast<LRESULT>(Old);
    }
    case EM_SETCHARFORMAT: {
      auto* F = reinterpret_cast<const CHARFORMATA*>(LParam);
      // Only the colour is taken, and it applies to all text that has no colour of its own from
      // the RTF.
      if (F && (F->dwMask & CFM_COLOR)) S.Text = (F->dwEffects & CFE_AUTOCOLOR) ? CLR_INVALID : F->crTextColor;
      InvalidateRect(Wnd, nullptr, TRUE);
      return TRUE;
    }
    // Reports at least 1 line, even when Lines is empty.
    case EM_GETLINECOUNT: Layout(Wnd, S); return static_cast<LRESULT>(std::max<size_t>(S.Lines.size(), 1));
    case EM_GETFIRSTVISIBLELINE: {
      Layout(Wnd, S);
      for (size_t I = 0; I < S.Lines.size(); ++I)
        if (S.Lines[I].Y + S.Lines[I].Height > S.ScrollY) return static_cast<LRESULT>(I);
      return 0;
    }
    case EM_LINESCROLL: {
      Layout(Wnd, S);
      int Lines = static_cast<int>(LParam);
      // LParam counts lines of LineStep pixels, and WParam counts horizontal steps of 8 pixels.
      ScrollTo(Wnd, S, S.ScrollY + Lines * LineStep(S), S.ScrollX + static_cast<int>(WParam) * 8);
      return TRUE;
    }
    case EM_SETREADONLY: {
      LONG Style = GetWindowLongA(Wnd, GWL_STYLE);
      SetWindowLongA(Wnd, GWL_STYLE, WParam ? (Style | static_cast<LONG>(ES_READONLY)) : (Style & ~static_cast<LONG>(ES_READONLY)));
      return TRUE;
    }
    case EM_EXLIMITTEXT: return 0;
    case EM_SETEVENTMASK: {
      const LPARAM Old = S.EventMask;
      S.EventMask = LParam;
      return Old;
    }
    case EM_GETEVENTMASK: return S.EventMask;
    case EM_REQUESTRESIZE: RequestResize(Wnd, S, true); return 0;
    case WM_SETFONT:
      // The handle given is never deleted here. FreeFonts deletes only the derived fonts, which
      // are then rebuilt from the new one.
      S.Font = reinterpret_cast<HFONT>(WParam);
      FreeFonts(S);
      S.Dirty = true;
      UpdateScroll(Wnd, S);
      // A non-zero low word of LParam asks for a repaint.
      if (LOWORD(LParam)) InvalidateRect(Wnd, nullptr, TRUE);
      RequestResize(Wnd, S, false);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(S.Font);
    case WM_STYLECHANGED:
    case WM_SIZE:
      // A new size or style can change wrapping or the available width, so the layout is rebuilt.
      S.Dirty = true;
      UpdateScroll(Wnd, S);
      InvalidateRect(Wnd, nullptr, TRUE);
      return DefWindowProcA(Wnd, Msg, WParam, LParam);
    case WM_VSCROLL:
    case WM_HSCROLL: {
      bool V = Msg == WM_VSCROLL;
      RECT C{};
      GetClientRect(Wnd, &C);
      int Pos = V ? S.ScrollY : S.ScrollX;
      int Step = V ? LineStep(S) : 8;
      // A page is the client extent less one step, so one line of the old page stays in view: 200
      // pixels with 16-pixel lines scrolls by 184.
      int Page = std::max(1, static_cast<int>(V ? C.bottom : C.right) - Step);
      switch (LOWORD(WParam)) {
        case SB_LINEUP: Pos -= Step; break;
        case SB_LINEDOWN: Pos += Step; break;
        case SB_PAGEUP: Pos -= Page; break;
        case SB_PAGEDOWN: Pos += Page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Pos = ThumbPosition(Wnd, V ? SB_VERT : SB_HORZ, WParam); break;
        case SB_TOP: Pos = 0; break;
        // ScrollTo clamps this to the last page.
        case SB_BOTTOM: Pos = V ? S.ContentHeight : S.ContentWidth; break;
        // Other codes, such as SB_ENDSCROLL, change nothing.
        default: return 0;
      }
      if (V) ScrollTo(Wnd, S, Pos, S.ScrollX);
      else ScrollTo(Wnd, S, S.ScrollY, Pos);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // By the system's lines per notch; text that fits leaves the wheel to the parent.
      Layout(Wnd, S);
      RECT C{};
      GetClientRect(Wnd, &C);
      if (S.ContentHeight <= C.bottom) {
        S.WheelRest = 0;
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
      }
      // Page is the number of whole lines that fit. WheelScrollLines gets it along with the
      // leftover kept in WheelRest, and each line it returns moves ScrollY by LineStep.
      int Page = std::max(1, static_cast<int>(C.bottom) / LineStep(S));
      int Lines = WheelScrollLines(S.WheelRest, static_cast<short>(HIWORD(WParam)), Page);
      if (Lines) ScrollTo(Wnd, S, S.ScrollY - Lines * LineStep(S), S.ScrollX);
      return 0;
    }
    case WM_KEYDOWN: {
      RECT C{};
      GetClientRect(Wnd, &C);
      // GetKeyState is negative while the key is held down.
      if (GetKeyState(VK_CONTROL) < 0) {
        if (WParam == 'A') {
          Select(Wnd, S, 0, PlainText(S).size());
          return 0;
        }
        if (WParam == 'C' || WParam == VK_INSERT) {
          CopySelection(Wnd, S);
          return 0;
        }
      }
      switch (WParam) {
        case VK_UP: ScrollTo(Wnd, S, S.ScrollY - LineStep(S), S.ScrollX); break;
        case VK_DOWN: ScrollTo(Wnd, S, S.ScrollY + LineStep(S), S.ScrollX); break;
        // Page keys move by the whole client height, without the one-line overlap that the scroll
        // bar keeps.
        case VK_PRIOR: ScrollTo(Wnd, S, S.ScrollY - static_cast<int>(C.bottom), S.ScrollX); break;
        case VK_NEXT: ScrollTo(Wnd, S, S.ScrollY + static_cast<int>(C.bottom), S.ScrollX); break;
        case VK_HOME: ScrollTo(Wnd, S, 0, 0); break;
        case VK_END: ScrollTo(Wnd, S, S.ContentHeight, S.ScrollX); break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // Takes focus first so that keyboard copying works after a click.
      if (GetFocus() != Wnd) SetFocus(Wnd);
      const size_t At = OffsetAt(Wnd, S, GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
      // With Shift, the old anchor stays and the selection extends to the click; without it, the
      // selection collapses at the click.
      Select(Wnd, S, (WParam & MK_SHIFT) ? S.Anchor : At, At);
      S.Selecting = true;
      // Capture keeps WM_MOUSEMOVE arriving while the pointer is outside the window.
      SetCapture(Wnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!S.Selecting || GetCapture() != Wnd) return 0;
      // Past the top or the bottom the text scrolls along.
      RECT C{};
      GetClientRect(Wnd, &C);
      const int Y = GET_Y_LPARAM(LParam);
      // Each mouse move outside the client scrolls one line, and then the caret follows the
      // pointer.
      if (Y < 0) ScrollTo(Wnd, S, S.ScrollY - LineStep(S), S.ScrollX);
      else if (Y >= C.bottom) ScrollTo(Wnd, S, S.ScrollY + LineStep(S), S.ScrollX);
      Select(Wnd, S, S.Anchor, OffsetAt(Wnd, S, GET_X_LPARAM(LParam), Y));
      return 0;
    }
    case WM_LBUTTONUP:
      if (S.Selecting) {
        S.Selecting = false;
        if (GetCapture() == Wnd) ReleaseCapture();
      }
      return 0;
    // Losing capture ends selecting but leaves the selection as it is.
    case WM_CAPTURECHANGED: S.Selecting = false; return 0;
    case WM_COPY: CopySelection(Wnd, S); return 0;
    case EM_GETSEL: {
      if (WParam) *reinterpret_cast<DWORD*>(WParam) = static_cast<DWORD>(SelMin(S));
      if (LParam) *reinterpret_cast<DWORD*>(LParam) = static_cast<DWORD>(SelMax(S));
      // The return value packs both ends into 16 bits each, clamped at 0xFFFF; the exact values go
      // through the pointers.
      return MAKELRESULT(static_cast<WORD>(std::min<size_t>(SelMin(S), 0xFFFF)), static_cast<WORD>(std::min<size_t>(SelMax(S), 0xFFFF)));
    }
    case EM_SETSEL: {
      // -1 as the start takes the selection away; -1 as the end means the end of the text.
      const size_t Length = PlainText(S).size();
      const auto Start = static_cast<INT_PTR>(WParam), End = static_cast<INT_PTR>(LParam);
      // A negative start collapses the selection at the caret.
      if (Start < 0) Select(Wnd, S, S.Caret, S.Caret);
      else Select(Wnd, S, static_cast<size_t>(Start), End < 0 ? Length : static_cast<size_t>(End));
      return 0;
    }
    case WM_GETDLGCODE: return 0x0001 | 0x0008 | 0x0080;  // arrows, selection, characters
    case WM_CHAR: return 0;  // read-only
    case WM_PAINT: return PaintControlWindow(Wnd, WParam, [&](HDC DC) { Paint(Wnd, DC, S); });
    // Paint fills the whole client area itself, so the background is not erased here.
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

void RegisterRichEditClass() { RegisterCommonControlClass(RICHEDIT_CLASSA, RichEditProc); }
