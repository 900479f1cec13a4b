// The main window as designed, shared by every front end: its caption and
// client size, each control's place, size and caption at 96 dots per inch,
// in tab order, and the imprint text.
#ifndef TORVALIN_APP_FORM_FORM_LAYOUT_H_
#define TORVALIN_APP_FORM_FORM_LAYOUT_H_

namespace torvalin::form {

struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

// The resolution the places and sizes below are for; a front end that
// scales scales from it.
inline constexpr int kLayoutDpi = 96;

inline constexpr char kCaption[] = "Torvalin";
inline constexpr int kClientWidth = 513;
inline constexpr int kClientHeight = 521;

// Tahoma 8 point: a character height of 11 pixels, lines 13 apart.
inline constexpr char kFontFamily[] = "Tahoma";
inline constexpr int kFontPoints = 8;
inline constexpr int kFontPixelHeight = 11;
inline constexpr int kLineHeight = 13;

// A labelled edit's label stands 16 pixels above the edit (its bottom 3
// above the edit's top), 13 high and as wide as its caption.
inline constexpr int kLabelGap = 16;
inline constexpr int kLabelHeight = 13;

inline constexpr Bounds kURLField = {28, 36, 273, 21};
inline constexpr Bounds kButton = {28, 174, 273, 25};
inline constexpr Bounds kDayCountField = {323, 36, 121, 21};
inline constexpr Bounds kDownloadFolderField = {28, 84, 273, 21};
inline constexpr Bounds kCsvFileField = {28, 131, 273, 21};
inline constexpr Bounds kTableArea = {28, 220, 273, 277};
// The imprint grows to the right and downwards from here.
inline constexpr int kImprintLeft = 376;
inline constexpr int kImprintTop = 468;

inline constexpr char kURLCaption[] = "URL to Logfile-Path on Device:";
inline constexpr char kButtonCaption[] = "Download Logfiles and generate CSV";
inline constexpr char kDayCountCaption[] =
    "Download logfiles from past # days:";
inline constexpr char kDownloadFolderCaption[] = "Download Logfiles to:";
inline constexpr char kCsvFileCaption[] = "Output CSV-File:";

}  // namespace torvalin::form

#endif  // TORVALIN_APP_FORM_FORM_LAYOUT_H_
