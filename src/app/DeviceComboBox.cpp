/*
 * Opens the list after running the owner's handler, when set.
 */
#include "app/DeviceComboBox.h"

namespace corbelle {

void DeviceComboBox::showPopup() {
  if (beforePopup_) beforePopup_();
  QComboBox::showPopup();
}

} // namespace corbelle
