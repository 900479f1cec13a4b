/*
 * Turns an executable's path into the window title and a caught failure into the text to show,
 * both as QString.
 */
#include "app/error_box.h"

#include <algorithm>

#include "platform/failure_text.h"

namespace torvalin {

QString ApplicationTitle(const QString& executable_path) {
  qsizetype folder_end = executable_path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
  folder_end = std::max(folder_end, executable_path.lastIndexOf('\\'));
  folder_end = std::max(folder_end, executable_path.lastIndexOf(':'));
#endif
  // Without a separator folder_end is -1, so the whole path is kept.
  QString name = executable_path.mid(folder_end + 1);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // "/opt/TORVALIN.bin" is cut to "TORVALIN" and becomes "Torvalin".
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString ErrorBoxText(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return QString::fromStdString(FailureText(e));
  } catch (...) {
    // Not one of ours and without a message.
  }
  return {};
}

}  // namespace torvalin
