/*
 * Supplies the font and line height for the window's text. RegisterWindowFont has to run before
 * WindowFont for the added font file to count, since WindowFont looks the family up when called.
 */
#include "app/qt/window_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

#include "app/form/form_layout.h"

namespace torvalin::qt {

namespace {

constexpr char kWineTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";

}  // namespace

void RegisterWindowFont() {
  const QString file = QString::fromLatin1(kWineTahoma);
  if (QFontDatabase::hasFamily(QString::fromLatin1(form::kFontFamily)) ||
      !QFile::exists(file)) {
    return;
  }
  QFontDatabase::addApplicationFont(file);
}

QFont WindowFont() {
  const QString family = QString::fromLatin1(form::kFontFamily);
  QFont font = QFontDatabase::hasFamily(family)
                   ? QFont(family)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Character height, not cell height: 8 points at 96 dots per inch.
  font.setPixelSize(form::kFontPixelHeight);
  // Also evens out a fallback system font that is set to bold or italic.
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

int WindowLineHeight() { return form::kLineHeight; }

}  // namespace torvalin::qt
