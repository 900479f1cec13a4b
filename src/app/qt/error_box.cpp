#include "app/qt/error_box.h"

#include "app/form/error_text.h"

namespace torvalin {

QString ApplicationTitle(const QString& executable_path) {
  QString name = QString::fromStdString(
      form::ApplicationName(executable_path.toStdString()));
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString ErrorBoxText(const std::exception_ptr& failure) {
  return QString::fromStdString(form::ErrorBoxText(failure));
}

}  // namespace torvalin
