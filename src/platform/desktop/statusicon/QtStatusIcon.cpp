/*
 * Shows a tray icon whose menu is rebuilt at each Show. Until a Show has found a tray, SetToolTip
 * and Hide do nothing.
 */
#include "platform/desktop/statusicon/QtStatusIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace corbelle::platform {

QtStatusIcon::QtStatusIcon(QIcon icon) : icon_(std::move(icon)) {}

// Defined here, where QMenu and QSystemTrayIcon are complete types, as unique_ptr needs to delete
// them.
QtStatusIcon::~QtStatusIcon() = default;

void QtStatusIcon::Show(const std::string& toolTip, const std::vector<Entry>& menu) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (!tray_) {
    menu_ = std::make_unique<QMenu>();
    tray_ = std::make_unique<QSystemTrayIcon>(icon_);
    tray_->setContextMenu(menu_.get());
  }
  // Deletes the previous actions with their connections, so a repeated Show replaces the entries
  // instead of adding to them.
  menu_->clear();
  for (const Entry& entry : menu) {
    QAction* action = menu_->addAction(QString::fromStdString(entry.text));
    action->setEnabled(static_cast<bool>(entry.run));
    if (entry.run) QObject::connect(action, &QAction::triggered, action, entry.run);
  }
  SetToolTip(toolTip);
  tray_->show();
}

void QtStatusIcon::SetToolTip(const std::string& toolTip) {
  if (tray_) tray_->setToolTip(QString::fromStdString(toolTip));
}

void QtStatusIcon::Hide() {
  if (tray_) tray_->hide();
}

} // namespace corbelle::platform
