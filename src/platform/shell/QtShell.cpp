#include "platform/shell/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace corbelle::platform {

bool QtShell::Open(const std::string& address) {
  // StrictMode: a malformed address is refused rather than guessed at.
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

} // namespace corbelle::platform
