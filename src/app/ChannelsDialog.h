#pragma once

#include "settings/RememberedChannels.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QSpinBox;

namespace corbelle {

// "Channels": how many channels the next takes record, 1 to 8, and for each the device's channel
// it records, by the name the device gives it ("Front Left", "Aux 3"), or by number ("Channel
// 3") where the device gives none. A device with fewer channels than the take offers its own
// again: the take's channels beyond them start over at its first. OK hands the choice back.
class ChannelsDialog : public QDialog {
public:
  ChannelsDialog(const RememberedChannels& channels, std::vector<std::string> deviceNames,
                 QWidget* parent);

  RememberedChannels Channels() const;

private:
  void ShowRows(int count);

  QFormLayout* form_ = nullptr;
  QSpinBox* spnCount_ = nullptr;
  std::array<QComboBox*, RememberedChannels::kMaxCount> cboPick_{};
};

} // namespace corbelle
