#pragma once

#include "platform/desktop/statusicon/StatusIcon.h"

#include <QIcon>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace corbelle::platform {

// QSystemTrayIcon with the application's icon; made at the first Show where the desktop has a
// tray, so nothing registers with the desktop while no take runs.
class QtStatusIcon final : public StatusIcon {
public:
  explicit QtStatusIcon(QIcon icon);
  ~QtStatusIcon() override;
  QtStatusIcon(const QtStatusIcon&) = delete;
  QtStatusIcon& operator=(const QtStatusIcon&) = delete;

  void Show(const std::string& toolTip, const std::vector<Entry>& menu) override;
  void SetToolTip(const std::string& toolTip) override;
  void Hide() override;

private:
  QIcon icon_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace corbelle::platform
