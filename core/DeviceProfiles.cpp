/*
 * Holds the built-in device profiles and the screen-size texts as constant tables, and puts them
 * into grids and boxes with as few writes as it can. A profile becomes one grid row: AppendRows
 * picks every target row and grows the grid once, ProfileCells turns the definition into column
 * and text pairs, and SetRowCells writes them in one call. In ProfileCells the numbers are
 * formatted by TNumberText, and the text lengths come from ProfileLengths when the span is the
 * table itself. AppendDeviceProfilesWithDefaults folds the column defaults (ColumnDefaults) into
 * that same write, giving what AppendDeviceProfiles followed by ApplyDeviceDefaults would give.
 * The cell texts are views into the table's literals and into a TProfileNumbers, so both must
 * outlive the write they go into. Screen sizes are written as four-character right-aligned numbers
 * around " x " (PutScreenSize), and the candidate list is generated from widths and aspect ratios,
 * minus the texts a box already has.
 */
#include "core/DeviceProfiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ListBoxCtrl.h"

namespace {

// Every profile in definition order: group, device name, frame size, video and audio bit rates
// (kbit/s), preset, frame rate, then what a profile sets beyond them (null: the default):
// channels, volume, decoder speed limit switch and limit. Names are stored exactly: inner runs
// of blanks right-align numbers, netbook names end with an inch mark ("), and one Samsung name
// holds the en dash of the ANSI code page (byte 0x96).
// clang-format off
constexpr TDeviceProfileDefinition Names[DeviceProfileCount] = {
    {"Clearview", "miPC Infinity", "480x272", 700, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Misc", "miPC Infinity", "480x272", 700, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Misc", "Meizu M6 Miniplayer", "220x176", 160, 32, "divx5_mp3_cam", 18, nullptr, nullptr, nullptr, nullptr},
    {"Misc", "Camera2DIVX", "224x176", 250, 64, "divx5_mp3_palm", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "Cowon A2", "320x240", 250, 64, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Misc", "Cowon D2", "400x300", 250, 64, "asf_wma_wme_sp", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "Cavalry CAPP6", "224x176", 250, 64, "wmv9_wma_wme_mixmax", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "Disney MixMax", "224x176", 250, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "GP2X", "224x176", 250, 64, "3gp_aac_mp4", 20, "1", nullptr, nullptr, nullptr},
    {"Misc", "Samsung U800", "224x176", 250, 64, "xvid_mp3_sansa", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "Sansa Connect", "224x176", 250, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Misc", "Sansa Fuse", "224x176", 250, 64, "divx5_mp3", 20, nullptr, nullptr, nullptr, nullptr},
    {"Misc", "Sansa View", "224x176", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Misc", "FLV", "224x176", 250, 64, "flv_mp3", 15, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "AppleTV (Fast)", "720x480", 1200, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "AppleTV", "1280x720", 2300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "AppleTV (HQ)", "720x480", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "AppleTV (HD)", "1280x720", 2300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "AppleTV (HQ HD)", "1280x720", 3000, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone (HQ)", "720x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3G (Fast)", "320x240", 300, 128, "h264_appletv", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3G", "640x480", 950, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3G (HQ)", "1280x720", 2300, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3GS (Fast)", "480x320", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3GS", "720x480", 950, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPhone 3GS (HQ)", "1280x720", 2300, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Classic (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Classic", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Classic (HQ)", "480x320", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Nano (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Nano", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Nano (HQ)", "480x320", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Touch (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Touch", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Touch (HQ)", "720x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Video (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Video", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod Video (HQ)", "720x480", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Apple", "iPod TV-Out", "640x480", 600, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "Apple TV", "1280x720", 2600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "Apple TV HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "eGreat  720", "1280x720", 2600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "eGreat  720 HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "Zune HD", "1280x720", 1500, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "Zune HD HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "XBOX 360", "1280x720", 2600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "XBOX 360 HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "PS3", "1280x720", 2600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "PS3 HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "WD HD", "1280x720", 2600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "WD HD HQ", "1280x720", 2600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "NMT XVID", "1280x720", 2000, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "NMT XVID HQ", "1280x720", 3000, 160, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "NMT H264", "1280x720", 2000, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD ( 720)", "NMT H264 HQ", "1280x720", 3000, 160, "h264_lv31_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "eGreat 1080", "1920x1080", 4000, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "eGreat 1080 HQ", "1920x1080", 7000, 128, "h264_lv31_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "NMT XVID", "1920x1080", 5000, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "NMT XVID HQ", "1920x1080", 8000, 160, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "NMT H264", "1920x1080", 5000, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"HD (1080)", "NMT H264 HQ", "1920x1080", 8000, 160, "h264_lv31_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Toshiba", "TG01", "480x320", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Toshiba", "TG01 (HQ)", "720x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "iPhone (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "iPhone", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "iPhone (HQ)", "480x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Classic (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Classic", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Classic (HQ)", "480x320", 400, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Nano (Fast)", "320x240", 300, 128, "h264_appletv", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Nano", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Nano (HQ)", "480x320", 400, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Touch (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Touch", "480x320", 400, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Touch (HQ)", "640x480", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Video (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Video", "480x320", 400, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "Video (HQ)", "640x480", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"iPod", "iPod TV-Out", "640x480", 600, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "3GP Cellphone", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Generic", "VCAST Cellphone", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Generic", "MPEG4 Cellphone", "320x240", 120, 64, "mpeg4_ipod", 25, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "AVC/H264 Cellphone", "720x480", 120, 64, "h264_ipod", 25, "1", nullptr, nullptr, nullptr},
    {"Generic", "Windows Mobile PocketPC (TCPMP)", "1280x800", 8000, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "Windows Mobile Smartphone (TCPMP)", "800x600", 2050, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "WMV", "640x400", 1000, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "WMV HQ", "1280x800", 3000, 160, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "DIVX", "640x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "DIVX HQ", "1280x800", 3000, 160, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "AVI", "320x240", 2050, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Generic", "AVI HQ", "1280x800", 6000, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "MPEG2", "320x240", 2050, 64, "msmpeg4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "MPEG2 HQ", "1280x800", 6000, 64, "mpeg2_mp2", 30, "1", nullptr, nullptr, nullptr},
    {"Generic", "Netbook  7\"", "1280x800", 6000, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "Netbook  9\"", "1280x800", 6000, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "Netbook 10\"", "1280x800", 6000, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "Netbook 11\"", "1280x800", 6000, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "HD Media Player (Average)", "640x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "HD Media Player (Good)", "800x600", 3000, 160, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "HD Media Player (Best)", "1280x800", 2500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Generic", "XVID_MP3", "320x240", 2050, 64, "xvid_mp3", 25, "1", nullptr, nullptr, nullptr},
    {"Generic", "DIVX_MP3", "320x240", 2050, 64, "divx5_copy", 25, nullptr, nullptr, nullptr, nullptr},
    {"Audio Only", "Movie to MP3", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tivo", "to MPEG", "720x480", 2000, 128, "mpeg2_mp2", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tivo", "to MPEG Copy", "720x480", 2000, 128, "mpeg2_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Verizon", "VCAST Cellphone", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Verizon", "XV6900", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Nokia", "Nokia 3GP", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Nokia", "9300", "208x176", 300, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Nokia", "Nokia AVC (N95)", "320x240", 150, 64, "h264_ipod", 25, "1", nullptr, nullptr, nullptr},
    {"Nokia", "Nokia 5800", "416x352", 150, 64, "divx4_mp3", 25, "1", nullptr, nullptr, nullptr},
    {"Nokia", "Nokia MP4", "208x176", 150, 64, "divx_mp3", 25, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N770", "208x176", 150, 64, "3gp1_aac", 30, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N800", "208x176", 150, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N70", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N73", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N80", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N90", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N91", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N93", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Nokia", "N95", "208x176", 150, 64, "h264_ipod", 15, "1", nullptr, nullptr, nullptr},
    {"Dingoo", "A320 (AVI)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "Generic DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "W Mobile 2003", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "W Mobile 2005", "320x240", 300, 64, "wmv9_wma_wme", 25, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "W Mobile 5", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "W Mobile 2006", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "W Mobile 6", "320x240", 300, 64, "wmv_wma", 20, "1", nullptr, nullptr, nullptr},
    {"Smartphone", "Smartphone DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Generic DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch 3G (TCPMP)", "480x320", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch Viva (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "Touch Pro (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch Diamond (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch Diamond2 (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "Touch Diamond2", "320x240", 250, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch Dual (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Fuze (TCPMP)", "640x480", 500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "TyTN II (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "P6500 (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "P3570 (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch Cruise (TCPMP)", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch HD", "800x480", 550, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "Touch Pro2", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "MAX 4G", "320x240", 250, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HTC", "Touch HD (HQ)", "640x480", 700, 96, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "HTC Dream (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"HTC", "HTC Dream (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"HTC", "HTC Dream (HQ)", "480x320", 600, 96, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"T-Mobile", "myTouch 3G", "480x320", 600, 96, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"T-Mobile", "T-Mobile G1 (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"T-Mobile", "T-Mobile G1 (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"T-Mobile", "T-Mobile G1 (HQ)", "480x320", 450, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"ATT", "Fuze (TCPMP)", "640x480", 500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"HP", "Generic DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"HP", "IPAQ 22xx", "320x240", 300, 64, "wmv_wma", 20, "1", nullptr, nullptr, nullptr},
    {"HP", "Jornada 720 (TCPMP)", "640x240", 160, 32, "divx5_mp3", 15, "1", nullptr, "Yes", "1228800"},
    {"iPaq", "Generic DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"E-TEN", "Generic DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 4", "480x272", 600, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 4 (HQ)", "1280x720", 1200, 128, "wmv_wma_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 8", "480x272", 600, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 8 (HQ)", "1280x720", 1200, 128, "h264_lv31_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 30", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 30 (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 80", "480x272", 600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 80 (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 120", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune 120 (HQ)", "320x240", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune HD", "480x272", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune HD (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "Zune HD (TV )", "1280x720", 1500, 64, "h264_ipod_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "Zune HD (TV HQ)", "1280x720", 1500, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2003", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2005", "320x240", 300, 64, "wmv9_wma_wme", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 5", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2006", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 6", "320x240", 300, 64, "wmv_wma", 20, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2003 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2005 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 5 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 2006 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "W Mobile 6 VGA", "640x480", 450, 64, "wmv_wma", 30, "1", nullptr, nullptr, nullptr},
    {"Microsoft", "PocketPC DIVX (TCPMP)", "320x240", 300, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Microsoft", "PocketPC DIVX VGA (TCPMP)", "640x480", 1200, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Zune", "Zune 4", "480x272", 600, 128, "h264_lv31", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 4 (HQ)", "1280x720", 1200, 128, "wmv_wma_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 8", "480x272", 600, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 8 (HQ)", "1280x720", 1200, 128, "h264_lv31_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 30", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 30 (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 80", "480x272", 600, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 80 (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 120", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune 120 (HQ)", "320x240", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune HD", "480x272", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune HD (HQ)", "1280x720", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune HD (TV)", "320x240", 300, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Zune", "Zune HD (TV HQ)", "1280x720", 1500, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"PocketPC", "PocketPC 2000", "320x240", 300, 64, "wmv7_wma_wme", 20, nullptr, nullptr, nullptr, nullptr},
    {"PocketPC", "PocketPC 2002", "320x320", 350, 64, "wmv8_wma_wme", 20, nullptr, nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2003", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "Palm Treo 7XXw", "320x320", 350, 64, "wmv7_wma_wme", 30, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2005", "320x240", 300, 64, "wmv9_wma_wme", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 5", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2006", "320x240", 300, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 6", "320x240", 300, 64, "wmv_wma", 20, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2003 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2005 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 5 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 2006 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "W Mobile 6 VGA", "640x480", 450, 64, "wmv_wma", 25, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "DIVX (TCPMP)", "320x320", 350, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"PocketPC", "DIVX VGA (TCPMP)", "640x480", 500, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Palm", "Palm Treo / Centro", "320x240", 300, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Palm", "Pre", "320x320", 400, 64, "wmv9_wma_wme", 30, nullptr, nullptr, nullptr, nullptr},
    {"Palm", "Pre (HQ)", "480x320", 700, 128, "h264_ipod_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Palm", "Treo 7XXw", "320x320", 400, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Palm", "Treo 7XXp (TCPMP)", "320x320", 400, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Epson", "P2000", "320x240", 400, 128, "h264_ipod", 24, nullptr, nullptr, nullptr, nullptr},
    {"Epson", "P2000 AVI", "320x240", 400, 128, "h264_ipod", 24, nullptr, nullptr, nullptr, nullptr},
    {"Epson", "P4000 AVI", "320x240", 400, 128, "divx4_mp3", 24, nullptr, nullptr, nullptr, nullptr},
    {"Epson", "P4000 AVI", "320x240", 500, 128, "divx4_mp3", 24, nullptr, nullptr, nullptr, nullptr},
    {"Creative", "Zen 4GB", "320x240", 360, 128, "divx4_mp3", 24, nullptr, "7", nullptr, nullptr},
    {"Creative", "Zen", "480x272", 700, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Creative", "Zen Vision", "640x480", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Creative", "Zen Vision M", "480x272", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Creative", "Zen Vision W", "480x272", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "81xx Pearl", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "83xx Curve", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "8330 Curve", "320x240", 300, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "87xx Series", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Storm", "480x360", 600, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Storm (HQ)", "480x360", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "89xx Curve", "320x240", 400, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "89xx Curve (HQ)", "480x360", 700, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Tour 9630", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Tour 9630 (HQ)", "480x360", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Bold", "480x360", 600, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "Bold (HQ)", "480x360", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Blackberry", "8330 Curve", "320x240", 300, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Meizu", "M6 Miniplayer", "320x240", 300, 64, "divx5_mp3_palm", 18, "1", nullptr, nullptr, nullptr},
    {"Philips", "GoGear Opus SA5295", "320x240", 400, 128, "wmv9_wma_wme", 30, nullptr, nullptr, nullptr, nullptr},
    {"Asus", "eee  7\"", "640x400", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Asus", "eee  9\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Asus", "eee 10\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Netbook", "Asus eee  7\"", "640x400", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Netbook", "Asus eee  9\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Netbook", "Asus eee 10\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Netbook", "MSI Wind  9\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Netbook", "MSI Wind 10\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"MSI", "Wind  9\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"MSI", "Wind 10\"", "720x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Western Digital", "HD Media Player (Average)", "640x480", 1000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Western Digital", "HD Media Player (Good)", "800x600", 3000, 160, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Western Digital", "HD Media Player (Best)", "1280x800", 2500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "A404 H264", "160x128", 200, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "A604 H264", "320x240", 1500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "A605 H264", "480x272", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "A605 XVID", "640x240", 500, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "105", "720x480", 500, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "405", "320x240", 500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "5", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "5 (with H264 plugin)", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "7", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "7 (with H264 plugin)", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "AV500", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Archos", "AV700", "320x240", 500, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "A2", "160x128", 200, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "Q5W", "320x240", 700, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "A3 (DIVX)", "480x272", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "Q5W (H264/AVC)", "720x480", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "iAudio 6", "800x480", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "iAudio 7", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "iAudio X5", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "S9", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "O2PMP (DIVX)", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "O2PMP (H264/AVC)", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "D2", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Cowon", "D2+", "320x240", 300, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"iRiver", "Spinn", "320x240", 500, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"iRiver", "LPlayer", "480x272", 700, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"iRiver", "E100", "320x240", 550, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"iRiver", "P7", "320x240", 550, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"iRiver", "Clix", "320x240", 550, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "Omnia", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "Omnia II", "400x240", 250, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "Omnia HD i8910", "640x360", 700, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "Gleam", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "Eternity", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "FlipShot", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "SCH-u540", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "SCH-u550", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "SCH-u620", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "Alias SCH\x96" "u740", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Samsung", "S8000 JET", "400x320", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "S5230 STAR", "800x480", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Samsung", "U800", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Motorola", "Q", "320x240", 240, 64, "wmv9_wma_wme", 25, "1", nullptr, nullptr, nullptr},
    {"Motorola", "KRZR", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "RAZR", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "SLVR", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "MOTOKRZR K1m", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "MOTORIZR Z6tv", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "MOTORAZR maxx Ve", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "MOTORAZR V9m", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Motorola", "MOTO Z6c World Edition", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "VX 8700", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "VX 8350", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "VX 9400", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "enV", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "Chocolate", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "VENUS", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "Voyager", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"LG", "Vu CU920", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony-Ericsson", "p910", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Sony-Ericsson", "SE Xperia X1a", "800x480", 700, 128, "h264_ipod", 25, nullptr, nullptr, nullptr, nullptr},
    {"HandheldPC", "Jornada 720 (TCPMP)", "640x240", 160, 32, "divx5_mp3", 15, "1", nullptr, "Yes", "1228800"},
    {"HandheldPC", "MobilePro 900 (TCPMP)", "640x240", 160, 32, "divx5_mp3", 15, "1", nullptr, "Yes", "1228800"},
    {"HandheldPC", "MobilePro 900c (TCPMP)", "640x240", 180, 32, "divx5_mp3", 15, "1", nullptr, "Yes", "1228800"},
    {"HandheldPC", "Sigmarion 3 (TCPMP)", "640x480", 500, 128, "divx5_mp3", 30, "2", nullptr, "No", "8206848"},
    {"Sony", "Playstation 3(PS3)", "1280x720", 6050, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(PS3) HQ", "1280x720", 8000, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(MPEG)", "320x240", 300, 128, "mpeg2_mp2", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(MPEG) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(COPY AUDIO)", "480x272", 2200, 128, "mpeg2_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(COPY AUDIO) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(AVC)", "720x272", 2200, 128, "h264_psp", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(AVC) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(H264)", "720x480", 2200, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation 3(H264) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation P(PSP)", "480x272", 2200, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PSP (PSP)", "480x272", 2200, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PSP HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Mylo2", "480x272", 2200, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Playstation P(PSP) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3(AVC)", "1280x720", 6050, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3(AVC) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3(H264)", "1280x720", 6050, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3(H264) HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 DIVX", "1280x720", 6050, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 DIVX COPY AUDIO", "1280x720", 6050, 128, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 DIVX HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 DIVX HQ COPY AUDIO", "1280x720", 6050, 128, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 XVID", "1280x720", 6050, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 XVID COPY AUDIO", "1280x720", 6050, 128, "xvid_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 XVID HQ", "1280x720", 6050, 128, "h264_psp_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "PS3 XVID HQ COPY AUDIO", "1280x720", 6050, 128, "xvid_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Walkman NWZ", "480x272", 2200, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sony", "Walkman X", "480x272", 2200, 128, "h264_ps3", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "WMV", "720x480", 1500, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "WMV HQ", "1280x720", 4000, 128, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "DIVX", "720x480", 1500, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "DIVX COPY AUDIO", "720x480", 3100, 128, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "DIVX HQ", "1280x720", 4000, 128, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "DIVX HQ COPY AUDIO", "1280x720", 8000, 128, "divx5_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "XVID", "720x480", 3100, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "XVID COPY AUDIO", "720x480", 3100, 128, "xvid_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "XVID HQ", "1280x720", 6350, 128, "xvid_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "XVID HQ COPY AUDIO", "1280x720", 6350, 128, "xvid_copy", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "H264", "720x480", 3100, 128, "h264_xbox", 30, nullptr, nullptr, nullptr, nullptr},
    {"XBOX 360", "H264 HQ", "1280x720", 6350, 128, "h264_xbox", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sansa", "Connect", "224x176", 160, 64, "3gp_aac_mp4", 15, "1", nullptr, nullptr, nullptr},
    {"Sansa", "Fuse", "320x240", 300, 128, "xvid_mp3_sansa", 20, nullptr, nullptr, nullptr, nullptr},
    {"Sansa", "View", "224x176", 160, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"YouTube", "Flash Video", "400x300", 200, 64, "flv_mp3", 15, "1", nullptr, nullptr, nullptr},
    {"Android", "T-Mobile G1 (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Android", "HTC Dream (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Android", "T-Mobile G1 (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Android", "HTC Dream (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Android", "T-Mobile G1 (HQ)", "480x320", 450, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Android", "HTC Dream (HQ)", "480x320", 600, 96, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "AppleTV (Fast)", "720x480", 1200, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "AppleTV (Standard)", "640x480", 1500, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "AppleTV (HQ)", "720x480", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPhone (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPhone (Small)", "320x240", 100, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPhone (Standard)", "720x480", 450, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPhone (HQ)", "480x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Classic (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Classic (Small)", "256x192", 100, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Classic (Standard)", "256x192", 100, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Classic (HQ)", "480x320", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Nano (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Nano (Small)", "288x192", 100, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Nano (Standard)", "256x192", 100, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Nano (HQ)", "480x320", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Touch (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Touch (Small)", "256x192", 100, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Touch (Standard)", "288x192", 450, 64, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Touch (HQ)", "480x320", 700, 160, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Video (Fast)", "320x240", 300, 128, "mpeg4_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Video (Small)", "256x192", 100, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Video (Standard)", "288x192", 450, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Harvel Profiles", "iPod Video (HQ)", "720x480", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Harvel Profiles", "Audio only (mp3)", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "iPhone", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "iPod Touch", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "iPod Classic", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "iPod Nano", "320x240", 300, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "iPod Video", "480x320", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Cellphone (3gpp)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Zune   4", "320x240", 250, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Zune   8", "480x272", 250, 64, "wmv_wma", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Zune 30", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Zune  80", "480x320", 250, 64, "h264_psp", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Zune 120", "320x240", 400, 128, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Playstation Portable", "320x240", 250, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Windows Mobile", "640x480", 550, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Windows Mobile VGA", "640x480", 700, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Palm Treo", "320x240", 250, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Palm Centro", "320x240", 250, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Tolmer Profiles", "Audio only (mp3)", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   4 (Standard)", "320x240", 550, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   4 (Small)", "256x192", 100, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   4 (HQ)", "1280x800", 1500, 64, "wmv_wma_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   8 (Standard)", "320x240", 550, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   8 (Small)", "320x240", 100, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune   8 (HQ)", "1280x800", 1500, 64, "h264_ipod_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  30 (Standard)", "320x240", 550, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  30 (Small)", "640x480", 100, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  30 (HQ)", "1280x800", 1500, 64, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  80 (Standard)", "320x240", 550, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  80 (Small)", "720x480", 100, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune  80 (HQ)", "1280x800", 1500, 64, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune 120 (Standard)", "320x240", 550, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune 120 (Small)", "800x600", 100, 64, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Zune 120 (HQ)", "320x240", 1200, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "XBOX 360 (Fast) WMV", "320x240", 550, 64, "wmv_wma", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "XBOX 360 (Standard) DIVX", "1280x800", 1500, 64, "divx5_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "XBOX 360 (HQ) AVC", "1280x800", 2000, 160, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Desktop (Fast) WMV", "320x240", 550, 64, "wmv_wma", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Desktop (Standard) DIVX", "1280x800", 1500, 64, "divx5_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Desktop (HQ) AVC", "1280x800", 1500, 64, "h264_ipod_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Pirne Profiles", "Audio only (mp3)", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "81xx Pearl", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "81xx Pearl (Small)", "256x192", 100, 64, "divx4_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "83xx Curve", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "83xx Curve (Small)", "320x240", 100, 64, "mpeg4_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "8330 Curve (Small)", "256x192", 100, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "87xx Series", "320x240", 400, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "87xx Series (Small)", "256x192", 100, 64, "h264_ipod_hq", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Storm", "480x360", 600, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Storm (Small)", "384x288", 700, 64, "divx4_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Storm (HQ)", "480x360", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Bold", "480x360", 600, 128, "divx4_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Bold (Small)", "480x360", 250, 64, "divx4_mp3", 30, "1", nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Bold (HQ)", "480x360", 600, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Wendle Profiles", "Audio only (mp3)", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "T-Mobile G1 (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "HTC Dream (Fast)", "176x144", 120, 32, "3gp1_amr-nb", 12, "1", nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "T-Mobile G1 (Small)", "288x192", 100, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "T-Mobile G1 (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "HTC Dream (Small)", "176x144", 100, 64, "h264_ipod", 30, "1", nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "HTC Dream (Standard)", "176x144", 200, 96, "h264_ipod", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "T-Mobile G1 (HQ)", "480x320", 450, 128, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "HTC Dream (HQ)", "480x320", 600, 96, "h264_ipod_hq", 30, nullptr, nullptr, nullptr, nullptr},
    {"Sorvak Profiles", "Audio only (mp3)", "128x128", 100, 128, "audio_mp3", 30, nullptr, nullptr, nullptr, nullptr},
};

// The screen sizes the screen-size box starts with.
constexpr const char* FormScreenSizes[] = {
    " 128 x  128",
    " 160 x  120",
    " 160 x  128",
    " 176 x  144",
    " 240 x  160",
    " 246 x  142",
    " 208 x  160",
    " 208 x  176",
    " 220 x  176",
    " 224 x  176",
    " 240 x  240",
    " 320 x  208",
    " 368 x  208",
    " 320 x  240",
    " 320 x  320",
    " 320 x  480",
    " 352 x  288",
    " 400 x  240",
    " 400 x  300",
    " 416 x  352",
    " 480 x  240",
    " 480 x  272",
    " 480 x  320",
    " 480 x  360",
    " 480 x  480",
    " 640 x  240",
    " 640 x  320",
    " 640 x  360",
    " 640 x  400",
    " 640 x  480",
    " 720 x  272",
    " 720 x  320",
    " 720 x  400",
    " 720 x  450",
    " 720 x  480",
    " 720 x  576",
    " 800 x  320",
    " 800 x  352",
    " 800 x  480",
    " 848 x  480",
    " 800 x  600",
    "1024 x 600",
    "1024 x 768",
    "1280 x 720",
    "1152 x 864",
    "1280 x 800",
    "1280 x 960",
    "1440 x 900",
    "1400 x 1050",
    "1600 x 1024",
    "1680 x 1024",
    "1600 x 1200",
    "1920 x 1080",
    "1920 x 1200",
};
// clang-format on

// The two digits of every number from 0 to 99.
constexpr auto DigitPairs = [] {
  // Offsets 2N and 2N + 1 hold the tens and units digit of N, so 47 sits at offsets 94 and 95 as
  // '4' and '7', and 7 sits at 14 and 15 as '0' and '7'. PutDecimal skips the leading '0' of a
  // number below 10. The lambda runs at compile time, so the array is a constant.
  std::array<char, 200> Pairs{};
  // N runs 0 to 99 and fills all 200 bytes; N / 10 is 0 for every N below 10, which gives those
  // numbers their '0' tens digit.
  for (int N = 0; N < 100; ++N) {
    Pairs[static_cast<std::size_t>(2 * N)] = static_cast<char>('0' + N / 10);
    Pairs[static_cast<std::size_t>(2 * N + 1)] = static_cast<char>('0' + N % 10);
  }
  return Pairs;
}();

// Value's decimal text at Out (room for 11 characters); answers the end. The numbers of the
// tables (0 to 9,999) are written two digits at a time where they go.
char* PutDecimal(char* Out, int Value)
{
  // Negative numbers and those above 9999 go to std::to_chars instead; 11 characters hold a sign
  // and the ten digits of a 32-bit int. Neither path writes a zero byte, so the answered end is
  // the only length a caller gets.
  if (Value < 0 || Value > 9999) return std::to_chars(Out, Out + 11, Value).ptr;
  // The value splits into V / 100 and V % 100, and each part indexes one pair: for 1234, High
  // points at "12" and Low at "34"; for 56, High points at "00" and Low at "56".
  const auto V = static_cast<unsigned>(Value);
  const char* High = &DigitPairs[2 * (V / 100)];
  const char* Low = &DigitPairs[2 * (V % 100)];
  // Leading digits are dropped by size, not by testing for '0', so inner zeros stay. 1204 writes
  // '1', '2', '0', '4'; 305 writes High[1] '3' then "05"; 7 writes only Low[1]. Zero writes a
  // single '0', because the last digit is always written.
  if (V >= 1000) *Out++ = High[0];
  if (V >= 100) *Out++ = High[1];
  if (V >= 10) *Out++ = Low[0];
  *Out++ = Low[1];
  return Out;
}

// A number's decimal text in a buffer of its own.
class TNumberText {
public:
  // FText, declared before FEnd, is written by PutDecimal before FEnd is set from the end it
  // answers. FText has 12 bytes, one more than PutDecimal can use, and gets no zero byte.
  explicit TNumberText(int Value) : FEnd(PutDecimal(FText, Value)) {}
  // The view points into this object's own buffer and is valid only while the object lives; the
  // TGridCellText entries that ProfileCells builds from it depend on that.
  std::string_view View() const { return {FText, static_cast<std::size_t>(FEnd - FText)}; }

private:
  // The digits, not zero-terminated; only the part before FEnd means anything.
  char FText[12];
  // One past the last digit, always inside FText.
  char* FEnd;
};

// Value's decimal text right-aligned to four characters (wider numbers as they are) at Out;
// answers the end.
char* PutPadded(char* Out, int Value)
{
  // Numbers from 0 to 9999 take exactly four characters, right-aligned with blanks: 42 becomes "
  // 42" and 0 becomes "   0".
  if (Value >= 0 && Value <= 9999) {
    // From the right: the last digit, each digit before it while the number goes on, then blanks.
    auto V = static_cast<unsigned>(Value);
    // Places 3 down to 0 are filled while V is divided each step. A place gets a digit while V is
    // still nonzero, and place 3 always does. For 305 the places get '5', then '0' (V is 30), then
    // '3', then a blank, giving " 305". The inner 0 stays because the test is on the remaining
    // number, not on the digit.
    for (int At = 3; At >= 0; --At) {
      Out[At] = At == 3 || V != 0 ? static_cast<char>('0' + V % 10) : ' ';
      V /= 10;
    }
    return Out + 4;
  }
  // Other numbers are written first into a scratch buffer, so their length is known before
  // padding: -5 becomes "  -5", and 12345 goes out as it is, five characters wide with no blank.
  char Digits[12];
  const std::ptrdiff_t Length = PutDecimal(Digits, Value) - Digits;
  for (std::ptrdiff_t I = Length; I < 4; ++I) *Out++ = ' ';
  std::memcpy(Out, Digits, static_cast<std::size_t>(Length));
  // The end moves by Length, so a wide number makes the text longer than four characters;
  // PutScreenSize works from this answered end, not from a fixed width.
  return Out + Length;
}

// The lengths of the texts every profile has, counted when the program is built: the table's
// own rows go in without their texts measured at start-up.
struct TProfileLengths {
  // Each length fits in one byte. 255 is the largest value a byte holds, and ProfileCells reads a
  // stored 255 as a sign to measure the text itself.
  std::uint8_t Name, Size, Preset, Group;
};
// Computed at compile time over every profile. A text longer than 255 reaches the throw, and a
// throw cannot be evaluated in a constant expression, so the program does not build instead of
// storing a wrong length.
constexpr auto ProfileLengths = [] {
  std::array<TProfileLengths, DeviceProfileCount> Lengths{};
  // The text's length up to its zero byte, counted with char_traits, which can be evaluated in a
  // constant expression.
  auto Length = [](const char* Text) {
    const std::size_t N = std::char_traits<char>::length(Text);
    // Reached only for a text over 255. A text of exactly 255 passes and is stored as 255, which
    // ProfileCells then measures again.
    if (N > 255) throw "a profile text longer than its length can say";
    return static_cast<std::uint8_t>(N);
  };
  for (std::size_t I = 0; I < Lengths.size(); ++I)
    Lengths[I] = {Length(Names[I].Name), Length(Names[I].Size), Length(Names[I].Preset), Length(Names[I].Group)};
  return Lengths;
}();

}  // namespace

// A pointer to the first of DeviceProfileCount definitions, in table order.
const TDeviceProfileDefinition* DeviceProfileDefinitions() { return Names; }

namespace {

// The column defaults: what an empty cell of each column becomes.
struct TColumnDefault {
  // A grid column index.
  int Col;
  // The text an empty cell of Col is given. It views a literal, so it outlives any write.
  std::string_view Value;
};
// Five columns get defaults: brightness, contrast, channels, volume and passes. The default steps
// leave every other column as it is, empty or not.
constexpr TColumnDefault ColumnDefaults[] = {{DeviceBrightnessCol, "0"}, {DeviceContrastCol, "0"}, {DeviceChannelsCol, "2"},
                                             {DeviceVolumeCol, "5"},     {DevicePassesCol, "1"}};
// The columns a row's defaults look at: 0 to the last defaulted one.
constexpr int DefaultSpan = std::max({DeviceBrightnessCol, DeviceContrastCol, DeviceChannelsCol, DeviceVolumeCol,
                                      DevicePassesCol}) + 1;
// A profile's cells and the defaults that may go with them.
constexpr std::size_t MostRowCells = 11 + std::size(ColumnDefaults);

// The row each profile goes to by the append rule, the grid grown once to hold them all: grown
// row by row it was a noticeable part of start-up.
std::vector<int> AppendRows(TStringGrid* Grid, std::span<const TDeviceProfileDefinition> Profiles)
{
  std::vector<int> Rows;
  Rows.reserve(Profiles.size());
  // The append rule by example: a grid of 3 rows whose last row names a profile, given two named
  // profiles, places them at rows 3 and 4 and ends with 5 rows. If row 2 had an empty name
  // instead, the first profile would go to row 2 and the second to row 3.
  int Count = Grid->GetRowCount();
  // Whether the current last row takes the next profile is read once from the grid; after that it
  // is tracked here without reading the grid again.
  bool LastEmpty = Grid->GetCells(0, Count - 1).empty();
  // Profiles are walked in order, so the rows answered never decrease: one per profile, with equal
  // entries where profiles share a row.
  for (const TDeviceProfileDefinition& P : Profiles) {
    // Count is the row count the grid will have; it grows only when the row before has been taken
    // by a name.
    if (!LastEmpty) ++Count;
    // Count - 1 is the last row after any growth, and it is the row this profile takes.
    Rows.push_back(Count - 1);
    // Only the first character is tested. A profile with an empty name keeps LastEmpty true, so
    // the next profile is placed in the same row and writes over its cells.
    LastEmpty = *P.Name == '\0';  // column 0 is the name
  }
  // One resize after all rows are known, and none at all when the profiles fit the rows the grid
  // already has.
  if (Count != Grid->GetRowCount()) Grid->SetRowCount(Count);
  return Rows;
}

// The numbers of a profile written out, each in a buffer of its own.
struct TProfileNumbers {
  // Each of the three numbers is written once into its own buffer. ProfileCells answers views into
  // these buffers, so the object must stay alive until the row's SetRowCells call returns; both
  // append loops keep it in scope for that long.
  explicit TProfileNumbers(const TDeviceProfileDefinition& P)
      : Video(P.VideoRate), Audio(P.AudioRate), Frame(P.FrameRate)
  {
  }
  // Video rate, audio rate and frame rate of the definition.
  TNumberText Video, Audio, Frame;
};

// The lengths of P's texts: Known when given (P is a row of the table), else counted.
TProfileLengths LengthsOf(const TDeviceProfileDefinition& P, const TProfileLengths* Known)
{
  // Lengths from ProfileLengths are used as they stand, with no measuring.
  if (Known) return *Known;
  // Counted lengths are capped at 255, the value ProfileCells reads as unknown, so a text of 300
  // characters is still passed whole and not cut at 255.
  auto Length = [](const char* Text) { return static_cast<std::uint8_t>(std::min<std::size_t>(std::strlen(Text), 255)); };
  return {Length(P.Name), Length(P.Size), Length(P.Preset), Length(P.Group)};
}

// The lengths of the profiles' texts when they are the table's own rows from its first on, else
// null.
const TProfileLengths* KnownLengths(std::span<const TDeviceProfileDefinition> Profiles)
{
  // Only a span that starts at the table's first row is recognised, because ProfileLengths is
  // indexed from row 0. A span from row 10 onward, or a copy of the table elsewhere, has another
  // data pointer and gets its lengths counted. The size test keeps Known + Next inside the array
  // for every Next below the span's size.
  return Profiles.data() == Names && Profiles.size() <= ProfileLengths.size() ? ProfileLengths.data() : nullptr;
}

// A profile's cells (each column once) at Out, the numbers' texts in Numbers; answers how many.
// Known: the lengths of its texts when it is a row of the table (see ProfileLengths), else null.
std::size_t ProfileCells(const TDeviceProfileDefinition& P, const TProfileNumbers& Numbers, const TProfileLengths* Known,
                         TGridCellText* Out)
{
  // Seven cells are always written: name, size, video and audio rate, preset, group and frame
  // rate. Each of the four optional fields adds one cell when it is not null, so N is at most 11,
  // the 11 of MostRowCells.
  std::size_t N = 0;
  // A stored 255 may be a capped count, so such a text is measured up to its zero byte; any
  // shorter stored length is exact and spares the scan.
  auto Text = [](const char* Chars, std::uint8_t Length) {
    // A text of 255 characters or more is measured where it lies.
    return Length < 255 ? std::string_view(Chars, Length) : std::string_view(Chars);
  };
  const TProfileLengths L = LengthsOf(P, Known);
  Out[N++] = {DeviceNameCol, Text(P.Name, L.Name)};
  Out[N++] = {DeviceSizeCol, Text(P.Size, L.Size)};
  // The number cells are views of Numbers, so their text is just the decimal digits with no
  // padding, such as "700".
  Out[N++] = {DeviceVideoRateCol, Numbers.Video.View()};
  Out[N++] = {DeviceAudioRateCol, Numbers.Audio.View()};
  Out[N++] = {DevicePresetCol, Text(P.Preset, L.Preset)};
  Out[N++] = {DeviceGroupCol, Text(P.Group, L.Group)};
  Out[N++] = {DeviceFrameRateCol, Numbers.Frame.View()};
  // A null optional field writes nothing, so that column keeps what the row already holds, which
  // may be a default or an earlier profile's cell. A non-null text is written even when it is
  // empty.
  if (P.Channels) Out[N++] = {DeviceChannelsCol, P.Channels};
  if (P.Volume) Out[N++] = {DeviceVolumeCol, P.Volume};
  if (P.SpeedLimitSwitch) Out[N++] = {DeviceSpeedLimitSwitchCol, P.SpeedLimitSwitch};
  if (P.SpeedLimit) Out[N++] = {DeviceSpeedLimitCol, P.SpeedLimit};
  // The answered count is how many entries were filled at Out; the caller's array needs room for
  // 11.
  return N;
}

// The defaults of rows From to To - 1. Each row's cells are read once, in one walk of the row,
// before any of them is written; the empty ones are then written at once.
void ApplyDefaultsToRows(TStringGrid* Grid, int From, int To)
{
  // Rows From to To - 1, each handled on its own with one read and at most one write.
  for (int Row = From; Row < To; ++Row) {
    // Pointers to the row's columns 0 to DefaultSpan - 1. DefaultSpan is one past the largest
    // defaulted column, so every D.Col indexes inside this array.
    const String* Cells[DefaultSpan];
    // One call fetches the whole span of the row instead of one cell at a time.
    Grid->GetRowRefs(Row, DefaultSpan, Cells);
    // At most one entry per default, five in all.
    TGridCellText Writes[std::size(ColumnDefaults)];
    std::size_t N = 0;
    for (const TColumnDefault& D : ColumnDefaults)
      if (Cells[D.Col]->empty()) Writes[N++] = {D.Col, D.Value};
    // Written after every test, so the cell pointers are no longer consulted once the row changes.
    // A row whose defaulted cells all hold text gets an empty span, because N is 0.
    Grid->SetRowCells(Row, std::span(Writes, N));
  }
}

}  // namespace

// The whole table in definition order. It is the span KnownLengths recognises, so no profile text
// is measured.
void AppendDeviceProfiles(TStringGrid* Grid) { AppendDeviceProfiles(Grid, std::span(Names)); }

void AppendDeviceProfiles(TStringGrid* Grid, std::span<const TDeviceProfileDefinition> Profiles)
{
  // All target rows are fixed and the grid is grown before any cell is written, so each profile's
  // row is known up front.
  const std::vector<int> Rows = AppendRows(Grid, Profiles);
  const TProfileLengths* Known = KnownLengths(Profiles);
  // Each row's cells go in at once.
  for (std::size_t Next = 0; Next < Profiles.size(); ++Next) {
    const TDeviceProfileDefinition& P = Profiles[Next];
    // Numbers lives until the end of the iteration, past SetRowCells, because the number cells
    // view its buffers.
    const TProfileNumbers Numbers(P);
    TGridCellText Cells[MostRowCells];
    // Known + Next pairs profile Next with its precomputed lengths. It stays inside ProfileLengths
    // because Known is non-null only for a span that starts at the table's first row and is no
    // longer than the table.
    Grid->SetRowCells(Rows[Next], std::span(Cells, ProfileCells(P, Numbers, Known ? Known + Next : nullptr, Cells)));
  }
}

// Rows 0 to the last, row 0 included: any row whose defaulted cells are empty gets the defaults,
// not only rows just appended.
void ApplyDeviceDefaults(TStringGrid* Grid) { ApplyDefaultsToRows(Grid, 0, Grid->GetRowCount()); }

// Gives the cells that AppendDeviceProfiles followed by ApplyDeviceDefaults would give, but writes
// each appended row once, with its cells and defaults together.
void AppendDeviceProfilesWithDefaults(TStringGrid* Grid, std::span<const TDeviceProfileDefinition> Profiles)
{
  // The editor may answer a write with anything: the cells are then written as the two steps
  // write them.
  if (Grid->GetEditorMode()) {
    // With the editor open, each of the two steps writes, and the next step reads whatever the
    // grid then holds.
    AppendDeviceProfiles(Grid, Profiles);
    ApplyDeviceDefaults(Grid);
    return;
  }
  // Rows are fixed and the grid grown first, as in AppendDeviceProfiles; with no profiles, no row
  // is added and Rows is empty.
  const std::vector<int> Rows = AppendRows(Grid, Profiles);
  // The rows before the first appended one get their defaults as they are; the appended rows
  // run from there to the last row.
  ApplyDefaultsToRows(Grid, 0, Rows.empty() ? Grid->GetRowCount() : Rows.front());
  // A profile's row gets its defaults with its cells, in one write: a defaulted column is empty
  // when the profile writes it empty, or writes nothing there and it was empty before. A row
  // that two profiles share (after an empty name) is read again before the second, so what the
  // second leaves alone keeps the first's cells and defaults, as the two steps would leave it.
  const TProfileLengths* Known = KnownLengths(Profiles);
  for (std::size_t Next = 0; Next < Profiles.size(); ++Next) {
    const TDeviceProfileDefinition& P = Profiles[Next];
    const int Row = Rows[Next];
    bool Empty[DefaultSpan];
    {
      // Whether the row's first DefaultSpan cells are empty before this profile writes. It is read
      // per profile, so a row shared after an empty name shows the cells that the earlier profile
      // and its defaults left.
      const String* Before[DefaultSpan];
      // Before is scoped to this block, so its pointers are used only before the row is written.
      Grid->GetRowRefs(Row, DefaultSpan, Before);
      for (int C = 0; C < DefaultSpan; ++C) Empty[C] = Before[C]->empty();
    }
    const TProfileNumbers Numbers(P);
    TGridCellText Cells[MostRowCells];
    // N counts the profile's own cells; the defaults are appended after them in the same array.
    std::size_t N = ProfileCells(P, Numbers, Known ? Known + Next : nullptr, Cells);
    // A column the profile writes counts as empty by the text it writes. A profile with channels
    // "1" keeps the channels default out, while one with no channels keeps the earlier emptiness,
    // so a fresh row gets "2".
    for (std::size_t I = 0; I < N; ++I)
      if (Cells[I].Col < DefaultSpan) Empty[Cells[I].Col] = Cells[I].Text.empty();
    // Cells has room for 11 profile cells plus 5 defaults, the most N can reach.
    for (const TColumnDefault& D : ColumnDefaults)
      if (Empty[D.Col]) Cells[N++] = {D.Col, D.Value};
    // One write holds the profile's cells followed by its defaults.
    Grid->SetRowCells(Row, std::span(Cells, N));
  }
}

// The fixed screen-size texts, appended to Items in the table's order.
void AddFormScreenSizes(TStrings* Items)
{
  // Handed over whole: a list box takes them in one step (one message to its window) rather
  // than one message each, with the same items in the same order.
  // The texts where they lie (each a literal, so followed by a zero byte).
  std::string_view Texts[std::size(FormScreenSizes)];
  // Views over string literals, which last for the whole program, so no text is copied here.
  for (std::size_t I = 0; I < std::size(FormScreenSizes); ++I) Texts[I] = FormScreenSizes[I];
  AddTextsTo(Items, std::span<const std::string_view>(Texts));
}

namespace {

// A screen size's text at Out (room for 29 characters); answers its end.
char* PutScreenSize(char* Out, int Width, int Height)
{
  // For 320 by 240 this writes " 320 x  240"; for 1920 by 1080 it writes "1920 x 1080". A number
  // wider than four characters widens the text instead of being cut.
  char* End = PutPadded(Out, Width);
  std::memcpy(End, " x ", 3);
  // The height goes right after the three characters " x ", padded the same way as the width.
  return PutPadded(End + 3, Height);
}

}  // namespace

// The same text PutScreenSize writes, copied into a String.
String ScreenSizeText(int Width, int Height)
{
  // A stack buffer larger than the widest text PutScreenSize writes for two ints.
  char Text[32];
  // The length comes from the answered end, so no zero byte is needed.
  return String(Text, static_cast<std::size_t>(PutScreenSize(Text, Width, Height) - Text));
}

void AddScreenSizeCandidates(TStrings* Items)
{
  // The box's items are read once, up front, and looked up in a set of them; the new candidates
  // reach the box in one batch, the texts where they lie: a box answers every item read or added
  // through its window, and item by item this step was a slow part of start-up. A candidate's
  // text names one width and height, so the candidates are kept once by their numbers, each
  // text made only for a size that comes first.
  const int Count = Items->GetCount();
  // Present owns copies of the box's texts, and PresentSet holds views into those copies, so
  // Present must not change while the set is in use.
  std::vector<String> Present;
  // A negative count reserves nothing.
  Present.reserve(static_cast<std::size_t>(std::max(Count, 0)));
  // Items are read once each, by index, before anything is added.
  for (int I = 0; I < Count; ++I) Present.push_back(Items->Get(I));
  // Lookup is by exact text, so an item spelled with other spacing, such as one blank fewer before
  // a three-digit height, does not count as the same size.
  const std::unordered_set<std::string_view> PresentSet(Present.begin(), Present.end());
  // The candidates in the order they are generated, each size kept where it comes first. The
  // widths only grow, so a size met again comes from the same width or is one of the three
  // leading sizes: only these are looked through, not every size made so far.
  struct TSize {
    int Width, Height;
    // Compared member by member by the defaulted ==, which std::find uses below.
    bool operator==(const TSize&) const = default;
  };
  // The three leading sizes keep this order at the front of the list, before any generated size.
  constexpr TSize Leading[] = {{176, 144}, {432, 240}, {640, 360}};
  // Sizes starts with the leading three, and each later size is appended after them in the order
  // it is generated.
  std::vector<TSize> Sizes(std::begin(Leading), std::end(Leading));
  Sizes.reserve(400);
  struct TAspect {
    double Across, Down;
  };
  // Each entry gives a height of Width / Across * Down. The last two are written as a width and
  // height instead of a reduced ratio, which divides the same way.
  constexpr TAspect Aspects[] = {{3, 2}, {4, 3}, {16, 9}, {480, 272}, {640, 240}};
  // Widths 64, 72 and so on up to 1920: 233 widths, each a multiple of 8.
  for (int Width = 64; Width <= 1920; Width += 8) {  // the multiples of 8 from 60 on
    // Index of the first size added for this width; only sizes from here on share the width.
    const std::size_t SameWidth = Sizes.size();
    auto Take = [&](int Height) {
      // A size of the current width and the given height.
      const TSize Size{Width, Height};
      // Example: at width 640 the 16:9 height 360 gives 640 by 360, which is already a leading
      // size, so it is not added a second time.
      if (std::find(Sizes.begin() + static_cast<std::ptrdiff_t>(SameWidth), Sizes.end(), Size) != Sizes.end() ||
          std::find(std::begin(Leading), std::end(Leading), Size) != std::end(Leading))
        return;
      Sizes.push_back(Size);
    };
    // At width 640 the aspects give 426.67, 480, 360, about 362.67 and 240. 480 and 240 are taken
    // and 360 is a leading size, so together with the square this width adds 640 by 480, 640 by
    // 240 and 640 by 640, in that order.
    for (const TAspect& A : Aspects) {
      // Rounded to the nearest whole number, halves to even.
      const double Height = std::nearbyint(Width / A.Across * A.Down);
      const int H = static_cast<int>(Height);
      // Only heights that are multiples of 8 are kept. At width 64, 4:3 gives 48 and 640:240 gives
      // 24, both kept. 3:2 gives 42.67, rounded to 43, 16:9 gives 36, and 480:272 gives about
      // 36.27, rounded to 36, and all three are dropped.
      if (H % 8 == 0) Take(H);
    }
    // A square size is added only when the width is a multiple of 20 as well as of 8, that is of
    // 40: 80, 120, and so on up to 1920.
    if (Width % 20 == 0) Take(Width);
  }
  // The texts of the sizes not there yet, in one buffer, each followed by a zero byte.
  String Buffer;
  Buffer.reserve(Sizes.size() * 12);  // "wwww x hhhh" and its zero for the sizes generated
  // The offset of each text's zero byte in Buffer.
  std::vector<std::size_t> Ends;
  Ends.reserve(Sizes.size());
  // Every generated size is formatted and tested against the box's texts; a size already there
  // adds nothing.
  for (const TSize& Size : Sizes) {
    char Text[32];
    // Each candidate is formatted into a stack buffer for the lookup alone, and copied into Buffer
    // only when it is absent.
    const std::string_view View(Text, static_cast<std::size_t>(PutScreenSize(Text, Size.Width, Size.Height) - Text));
    if (PresentSet.count(View)) continue;
    // Only offsets are kept while appending, because Buffer may move as it grows; the views are
    // made after the last append, when its data no longer moves.
    Buffer.append(View).append(1, '\0');
    Ends.push_back(Buffer.size() - 1);
  }
  // One view per added text, in candidate order.
  std::vector<std::string_view> Texts(Ends.size());
  // Start begins at 0 and moves one past each zero byte: with ends 11 and 23, the texts are
  // offsets 0 to 10 and 12 to 22.
  for (std::size_t I = 0, Start = 0; I < Ends.size(); Start = Ends[I++] + 1)
    Texts[I] = std::string_view(Buffer.data() + Start, Ends[I] - Start);
  // Texts view Buffer, which stays unchanged until this call returns.
  AddTextsTo(Items, std::span<const std::string_view>(Texts));
}

// The group, one blank, then the name: group "G" and name "N" give "G N".
String DeviceListLine(const TDeviceProfileDefinition& Profile) { return String(Profile.Group) + " " + Profile.Name; }

// Every profile except those whose group contains "Profile" anywhere, matched case-sensitively.
// The rest keep table order, and repeated lines are kept.
std::vector<String> DeviceListLines(std::span<const TDeviceProfileDefinition> Profiles)
{
  std::vector<String> Lines;
  for (const auto& P : Profiles)
    if (String(P.Group).find("Profile") == String::npos) Lines.push_back(DeviceListLine(P));
  return Lines;
}

// Uses the same group filter as DeviceListLines, then leaves a profile out when its name occurs
// anywhere inside a line already taken, group part included.
std::vector<String> UniqueProfileLines(std::span<const TDeviceProfileDefinition> Profiles)
{
  std::vector<String> Lines;
  for (const auto& P : Profiles) {
    if (String(P.Group).find("Profile") != String::npos) continue;
    bool Present = false;
    // The test is a substring search, so order matters. After "G Alpha Beta", a profile named
    // "Alpha" under any group is left out, but after "G Alpha", one named "Alpha Beta" is taken.
    // Each profile is checked against every line taken so far.
    for (const String& Line : Lines)
      if (Line.find(P.Name) != String::npos) {
        Present = true;
        break;
      }
    if (!Present) Lines.push_back(DeviceListLine(P));
  }
  return Lines;
}
