/*
 * Chooses the application's upright 11-pixel font: Tahoma where the font database knows it,
 * otherwise the system's general font. Registration has to come before the font is requested, so
 * that the copy in Wine's directory can be found by family name.
 */
#include "app/window_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

namespace torvalin {

namespace {

constexpr char kFamily[] = "Tahoma";
constexpr char kWineTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";

// Character height, not cell height: 8 points at 96 dots per inch.
constexpr int kPixelSize = 11;
constexpr int kLineHeight = 13;

}  // namespace

void RegisterWindowFont() {
  const QString file = QString::fromLatin1(kWineTahoma);
  if (QFontDatabase::hasFamily(QString::fromLatin1(kFamily)) ||
      !QFile::exists(file)) {
    return;
  }
  QFontDatabase::addApplicationFont(file);
}

QFont WindowFont() {
  const QString family = QString::fromLatin1(kFamily);
  QFont font = QFontDatabase::hasFamily(family)
                   ? QFont(family)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // 8 * 96 / 72 is 10.67, rounded to 11.
  font.setPixelSize(kPixelSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

int WindowLineHeight() { return kLineHeight; }

}  // namespace torvalin
