#pragma once

#include <QComboBox>

#include <functional>

namespace corbelle {

// A drop-down list that lets its owner refill it just before it opens, so what it offers is
// what is there now.
class DeviceComboBox final : public QComboBox {
  Q_OBJECT

public:
  using QComboBox::QComboBox;

  void OnBeforePopup(std::function<void()> handler) { beforePopup_ = std::move(handler); }
  void showPopup() override;

private:
  std::function<void()> beforePopup_;
};

} // namespace corbelle
