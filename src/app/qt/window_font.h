// The window's font: Tahoma with a character height of 11 pixels, or the
// system's sans font where no Tahoma can be had.
#ifndef TORVALIN_APP_QT_WINDOW_FONT_H_
#define TORVALIN_APP_QT_WINDOW_FONT_H_

#include <QFont>

namespace torvalin::qt {

// Makes Tahoma available where the system lacks it, from the metric-
// compatible copy that Debian's fonts-wine ships. Needs the application
// object; does nothing when Tahoma is there already or the file is not.
void RegisterWindowFont();

// The font of the window and every control.
QFont WindowFont();

// The distance of two lines of text in the window font: Tahoma's cell
// height at 11 pixels by its Windows metrics (ascent 11, descent 2), the
// spacing of the text area's and the imprint's lines on Windows. Qt's own
// spacing from the font's typographic metrics gives 11.
int WindowLineHeight();

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_WINDOW_FONT_H_
