/*
 * Holds the 53 encoding presets as a constant table and copies them into a string grid and from
 * there into a list of items. AppendCodecPresets first works out which row each preset lands in,
 * from whether the id cell of the grid's current last row is empty. It then grows the grid once
 * and writes each preset's id, tool, option template and extension into its row. FillCodecItems
 * later reads column 0 of every grid row into the items. The grid is the state the two share: the
 * items show the presets only after AppendCodecPresets has run, in whatever row order the grid has
 * by then.
 */
#include "core/CodecPresets.h"

#include <vector>

namespace {

// Id, tool, option template (and, for one preset, the text appended to it), extension.
// Written exactly as the tools need them, blanks included.
// clang-format off
constexpr TCodecPresetDefinition Definitions[CodecPresetCount] = {
    {"3gp_aac_mp4", "mencoder", "-ovc lavc -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:$vm1:vbitrate=$vbr -of lavf -lavfopts format=3gp -af channels=$ac,volume=$vol:resample=24000 -srate 24000", nullptr, "mp4"},
    {"3gp1_aac", "mencoder", "-ovc lavc -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:$vm1:vbitrate=$vbr -of lavf -lavfopts format=3gp -af channels=$ac,volume=$vol:resample=24000 -srate 24000", nullptr, "3gp"},
    {"3gp1_amr-nb", "mencoder", "-ovc lavc -oac lavc -lavcopts aglobal=1:vglobal=1:vcodec=h263:acodec=libamr_nb:$vm1:vbitrate=$vbr:abitrate=12200 -of lavf -lavfopts format=3gp -af channels=1,volume=$vol:resample=8000 -srate 8000", nullptr, "3gp"},
    {"3gp1_amr-wb", "mencoder", "-ovc lavc -oac lavc -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:acodec=libamr_nb:$vm1:vbitrate=$vbr:abitrate=12200 -of lavf -lavfopts format=3gp -af channels=1,volume=$vol:resample=8000 -srate 8000", nullptr, "3gp"},
    {"3gp2_aac", "mencoder", "-ovc lavc -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:$vm1:vbitrate=$vbr -of lavf -lavfopts format=3g2 -af channels=$ac,volume=$vol:resample=24000 -srate 24000", nullptr, "3g2"},
    {"amv_mp2", "mencoder", "-noodml -of avi -srate 44100 -ovc xvid -xvidencopts bitrate=$vbr:max_bframes=0:quant_type=h263:me_quality=4 -oac lavc -lavcopts acodec=mp2:abitrate=$abr -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"asf_wma_wme_sp", "wmencoder", "-v_codec WMV9 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr -v_profile SP", nullptr, "asf"},
    {"audio_mp3", "mencoder", "-ovc copy -oac mp3lame -lameopts vbr=0:cbr:aq=9:br=$abr -of rawaudio", nullptr, "mp3"},
    {"divx_mp3", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DIVX -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"divx4_copy", "mencoder", "-ovc lavc -oac copy -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DIVX4", nullptr, "avi"},
    {"divx4_mp3", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DIVX4 -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"divx5_copy", "mencoder", "-ovc lavc -oac copy -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DX50", nullptr, "avi"},
    {"divx5_mp3", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DX50 -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"divx5_mp3_cam", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DX50 -af channels=$ac,volume=$vol:resample=24000 -srate 24000", nullptr, "avi"},
    {"divx5_mp3_palm", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=mpeg4:$vm1:vbitrate=$vbr -ffourcc DX50 -af channels=$ac,volume=$vol:resample=24000 -srate 24000", nullptr, "avi"},
    {"flv_mp3", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=flv:$vm1:vbitrate=$vbr  -of lavf -af resample=22050,channels=$ac,volume=$vol", nullptr, "flv"},
    {"h264_5.1", "mencoder", "-ovc x264 -x264encopts me=dia:turbo=2:threads=auto:$vm1:subq=1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mov -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1", nullptr, "mov"},
    {"h264_5.1_hq", "mencoder", "-ovc x264 -x264encopts threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:partitions=all:trellis=1:vbv_bufsize=2000:nocabac:level_idc=13:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mov -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1", nullptr, "mov"},
    {"h264_5.1_mp4", "mencoder", "-ovc x264 -x264encopts me=dia:turbo=2:threads=auto:$vm1:subq=1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mov -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1", nullptr, "mp4"},
    {"h264_5.1_mp4_hq", "mencoder", "-ovc x264 -x264encopts threads=auto:$vm1:bitrate=$vbr:partitions=all:trellis=1:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mov -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1", nullptr, "mp4"},
    {"h264_appletv", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:subq=1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_appletv_hq", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_ipod", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_ipod_hq", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:trellis=1:nocabac:level_idc=13:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_lv31", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=31:global_header:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_lv31_hq", "mencoder", "-ovc x264 -x264encopts turbo=2:threads=auto:$vm1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:trellis=1:nocabac:level_idc=31:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_ps3", "mencoder", "-ovc x264 -x264encopts threads=auto:bitrate=$vbr:global_header:vbv_maxrate=$vbr:vbv_bufsize=2000:$vm1:subq=1:level_idc=30:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=psp -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_ps3_hq", "mencoder", "-ovc x264 -x264encopts threads=auto:bitrate=$vbr:global_header:partitions=all:trellis=1:vbv_maxrate=$vbr:vbv_bufsize=2000:$vm1:level_idc=30 -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=psp -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_psp", "mencoder", "-ovc x264 -x264encopts threads=auto:bitrate=$vbr:global_header:vbv_maxrate=$vbr:vbv_bufsize=2000:$vm1:level_idc=30:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=psp -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_psp_hq", "mencoder", "-ovc x264 -x264encopts threads=auto:bitrate=$vbr:global_header:partitions=all:trellis=1:vbv_maxrate=$vbr:vbv_bufsize=2000:$vm1:level_idc=30 -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=psp -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_psp2", "ffmpeg", "-y -f psp -vcodec h264 -level 13 -b $vbr -bt 768k -maxrate 768k -g 250 -coder 1 -acodec aac -ac $ac -ab $abrk -vol 256", nullptr, "MP4"},
    {"h264_xbox", "mencoder", "-ovc x264 -x264encopts me=dia:turbo=2:threads=auto:$vm1:subq=1:bitrate=$vbr:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header:subq=1:frameref=1:me=dia -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"h264_xbox_hq", "mencoder", "-ovc x264 -x264encopts threads=auto:$vm1:bitrate=$vbr:partitions=all:trellis=1:vbv_maxrate=$vbr:vbv_bufsize=2000:nocabac:level_idc=13:global_header -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"mpeg1_rockbox", "mencoder", "-of mpeg -ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -ofps 30000/1001 -lavcopts vcodec=mpeg1video:vbitrate=$vbr:$vm1:vmax_b_frames=16:vb_strategy=2 -af resample=44100:0:0,channels=$ac,volume=$vol", nullptr, "mpg"},
    {"mpeg2_copy", "mencoder", "-of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=$vbr:keyint=15:vstrict=0 ", nullptr, "mpg"},
    {"mpeg2_copy_hq", "mencoder", "-of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:trell:mbd=2:precmp=2:subcmp=2:cmp=2:dia=-10:predia=-10:cbp:mv0:vqmin=1:lmin=1:dc=10:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=$vbr:keyint=15:vstrict=0 ", nullptr, "mpg"},
    {"mpeg2_mp2", "mencoder", "-of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac lavc -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=$vbr:keyint=15:vstrict=0:acodec=mp2:abitrate=$abr -af channels=$ac,volume=$vol", nullptr, "mpg"},
    {"mpeg2_mp2_hq", "mencoder", "-of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac lavc -ofps 30000/1001 -lavcopts vcodec=mpeg2video:trell:mbd=2:precmp=2:subcmp=2:cmp=2:dia=-10:predia=-10:cbp:mv0:vqmin=1:lmin=1:dc=10:", "dc=10:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=$vbr:keyint=15:vstrict=0:acodec=mp2:abitrate=$abr -af channels=$ac,volume=$vol", "mpg"},
    {"mpeg2_rockbox", "mencoder", "-of mpeg -ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=$vbr:$vm1:vmax_b_frames=16:vb_strategy=2 -af resample=44100:0:0,channels=$ac,volume=$vol", nullptr, "mpg"},
    {"mpeg4_ipod", "mencoder", "-ovc lavc -lavcopts aglobal=1:vglobal=1:aic=2:vcodec=mpeg4:$vm1:vbitrate=$vbr -oac faac -faacopts br=$abr:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -af channels=$ac,volume=$vol", nullptr, "mp4"},
    {"mpeg4_psp", "ffmpeg", "-y -f psp -vcodec xvid -b $vbr -maxrate 2500k -g 250 -acodec aac -ac $ac -ar 24000 -ab $abrk -vol 256", nullptr, "MP4"},
    {"msmpeg4_mp3", "mencoder", "-ovc lavc -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -lavcopts vcodec=msmpeg4:$vm1:vbitrate=$vbr -ffourcc mp43 -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"wmv_wma", "mencoder", "-ovc lavc -oac lavc -lavcopts subq=1:vcodec=wmv2:$vm1:vbitrate=$vbr:acodec=wmav2:abitrate=$abr -of lavf -lavfopts format=asf -af channels=$ac,volume=$vol", nullptr, "wmv"},
    {"wmv_wma_hq", "mencoder", "-ovc lavc -oac lavc -lavcopts vcodec=wmv2:$vm1:vqscale=4:vbitrate=$vbr:acodec=wmav2:abitrate=$abr -of lavf -lavfopts format=asf -af channels=$ac,volume=$vol", nullptr, "wmv"},
    {"wmv7_wma_wme", "wmencoder", "-v_codec WMV7 -v_performance 0 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr", nullptr, "wmv"},
    {"wmv8_wma_wme", "wmencoder", "-v_codec WMV8 -v_performance 0 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr", nullptr, "wmv"},
    {"wmv9_wma_wme", "wmencoder", "-v_codec WMV9 -v_performance 0 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr", nullptr, "wmv"},
    {"wmv9_wma_wme_mixmax", "wmencoder", "-v_codec WMV9 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr -v_profile SP -v_keydist 5", nullptr, "wmv"},
    {"wmv9_wma_wme_sp", "wmencoder", "-v_codec WMV9 -v_bitrate $vbr000 -v_mode $vm3 -a_setting $abr -v_profile SP", nullptr, "wmv"},
    {"xvid_copy", "mencoder", "-ovc xvid -oac copy -xvidencopts $vm1:bitrate=$vbr -ffourcc XVID", nullptr, "avi"},
    {"xvid_mp2", "mencoder", "-ovc xvid -oac lavc -lavcopts acodec=mp2:br=$abr -xvidencopts $vm1:bitrate=$vbr -ffourcc XVID", nullptr, "avi"},
    {"xvid_mp3", "mencoder", "-ovc xvid -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -xvidencopts $vm1:bitrate=$vbr -ffourcc XVID -af channels=$ac,volume=$vol", nullptr, "avi"},
    {"xvid_mp3_sansa", "mencoder", "-ovc xvid -oac mp3lame -lameopts vbr=0:cbr:aq=9:fast:br=$abr -xvidencopts $vm1:bitrate=$vbr -ffourcc XVID -af channels=$ac,volume=$vol:resample=44100 -srate 44100", nullptr, "avi"},
};
// clang-format on

}  // namespace

// Returns the start of the constant array of CodecPresetCount entries; the array has static
// storage, so the pointer stays valid for the whole run and its entries are in the order written
// above.
const TCodecPresetDefinition* CodecPresetDefinitions() { return Definitions; }

void AppendCodecPresets(TStringGrid* Grid)
{
  // The rows the append rule gives are worked out first and the grid grows once; each row's
  // cells then go in at once.
  std::vector<int> Rows;
  // Each preset pushes exactly one row index, so the vector never grows past this reservation.
  Rows.reserve(std::size(Definitions));
  // Count tracks the grid's row count as it will be once all presets are placed; it starts at the
  // current count and only grows.
  int Count = Grid->GetRowCount();
  // Whether the last existing row can be reused: an empty id cell means the first preset goes into
  // that row instead of a new one.
  bool LastEmpty = Grid->GetCellRef(CodecIdCol, Count - 1).empty();
  // Worked through for a grid holding one empty row: Count 1 and LastEmpty true, so the first
  // preset takes row 0 without growing. Its id is not empty, so the second preset takes row 1 with
  // Count 2, and so on up to Count 53. A grid whose single row already holds an id gives rows 1 to
  // 53 and Count 54.
  for (const TCodecPresetDefinition& Preset : std::span(Definitions)) {
    if (!LastEmpty) ++Count;
    Rows.push_back(Count - 1);
    // The preset just placed decides whether the next one may share its row; with the ids in this
    // table none is empty, so every preset after the first gets a fresh row.
    LastEmpty = *Preset.Id == '\0';
  }
  // The grid is resized only when the count changed, and only once, before any cell is written, so
  // each row index gathered above already exists when it is filled.
  if (Count != Grid->GetRowCount()) Grid->SetRowCount(Count);
  std::size_t Next = 0;
  for (const TCodecPresetDefinition& Preset : std::span(Definitions)) {
    // Walks the presets in the same order as the first loop, so Rows[Next] is the row chosen for
    // this very preset.
    const int Row = Rows[Next++];
    // Declared at the top of the loop body rather than inside the if, so the joined text still
    // exists when SetRowCells is called with the cell list below.
    String Joined;
    // Room for five entries: the four columns plus a second entry for the options column of the
    // preset whose template comes in two texts.
    TGridCellText Cells[5];
    std::size_t N = 0;
    Cells[N++] = {CodecIdCol, Preset.Id};
    Cells[N++] = {CodecToolCol, Preset.Tool};
    // The first options text goes in first for every preset, so the grid always receives the
    // template exactly as written in the table.
    Cells[N++] = {CodecOptionsCol, Preset.Options};
    // Only one preset has a second text. For it the options column is given a second entry holding
    // the first text followed by the second. Its first text ends with "dc=10:" and its second
    // begins with "dc=10:", so the joined template holds that option twice, and that is the text
    // that reaches the tool.
    if (Preset.OptionsRest) {
      Joined = String(Preset.Options) + Preset.OptionsRest;
      Cells[N++] = {CodecOptionsCol, Joined};
    }
    // Added after the options entries so the extension is the last cell handed over, whether N
    // ends at 4 or 5.
    Cells[N++] = {CodecExtensionCol, Preset.Extension};
    // Passes only the N entries actually filled, so an unfilled slot of the array is never handed
    // to the grid.
    Grid->SetRowCells(Row, std::span(Cells, N));
  }
}

// The items become the grid's column 0 in the grid's current row order, empty ids included,
// replacing whatever the items held before.
void FillCodecItems(TStringGrid* Grid, TStrings* Items)
{
  // Handed over in one batch: a box answers each item added on its own through its window.
  TStringList Ids;
  // Row count and cells are read from the grid at call time, so rows sorted or added after
  // AppendCodecPresets are reflected here.
  for (int Row = 0; Row < Grid->GetRowCount(); ++Row) Ids.Add(Grid->GetCellRef(CodecIdCol, Row));
  // The batch object lives until the function returns, so both the clearing and the adding below
  // happen inside one update of the items.
  TStringsUpdate Batch(Items);
  // Clearing first means a second call replaces the list instead of appending the ids again.
  Items->Clear();
  // All ids are handed over in a single call rather than one Add per id, which is what the batch
  // above is for.
  Items->AddStrings(&Ids);
}
