#include "platform/desktop/shell/QtShell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace corbelle::platform {

bool QtShell::Open(const std::string& address) {
  // StrictMode: a malformed address is refused rather than guessed at.
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

bool QtShell::OpenFolder(const std::string& path) {
  // Detached: the file manager outlives the recorder, and no shell reads the path.
  return QProcess::startDetached("xdg-open", {QString::fromStdString(path)});
}

} // namespace corbelle::platform
