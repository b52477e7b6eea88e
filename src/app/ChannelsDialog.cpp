/*
 * Fills a form with one drop-down per possible take channel, built once in the constructor. The
 * spin box only shows or hides these rows through ShowRows, so a hidden row keeps its pick.
 * Channels() reads the visible rows back into a RememberedChannels.
 */
#include "app/ChannelsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corbelle {

ChannelsDialog::ChannelsDialog(const RememberedChannels& channels,
                               std::vector<std::string> deviceNames, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmChannels");
  setWindowTitle("Channels");
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
  spnCount_ = new QSpinBox(this);
  spnCount_->setObjectName("spnChannels");
  spnCount_->setRange(1, RememberedChannels::kMaxCount);
  spnCount_->setValue(channels.count);
  form_->addRow("&Channels:", spnCount_);

  const std::vector<std::string> offered = RememberedChannels::Offered(std::move(deviceNames));
  for (std::size_t i = 0; i < cboPick_.size(); ++i) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString("cboPick%1").arg(i + 1));
    // The item data is the device channel counted from 1, which Channels() reads back; the list
    // index counts from 0.
    for (std::size_t c = 0; c < offered.size(); ++c)
      box->addItem(QString::fromStdString(offered[c]), static_cast<int>(c + 1));
    // A pick past the offered names wraps by row: with two names, the third row (i = 2) picking
    // channel 3 gets index 2 % 2 = 0, the first name.
    const auto picked = static_cast<std::size_t>(channels.DeviceChannel(i));
    box->setCurrentIndex(
        static_cast<int>(picked <= offered.size() ? picked - 1 : i % offered.size()));
    form_->addRow(QString("Take channel %1 records:").arg(i + 1), box);
    cboPick_[i] = box;
  }
  // The rows must exist by now, and setValue ran before the connection below, so the first layout
  // is asked for here.
  ShowRows(channels.count);
  connect(spnCount_, &QSpinBox::valueChanged, this, [this](int count) { ShowRows(count); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void ChannelsDialog::ShowRows(int count) {
  // The spin box's row is row 0.
  for (int i = 0; i < static_cast<int>(cboPick_.size()); ++i)
    form_->setRowVisible(i + 1, i < count);
  adjustSize();
}

RememberedChannels ChannelsDialog::Channels() const {
  const int count = spnCount_->value();
  std::vector<std::int64_t> pick;
  for (int i = 0; i < count; ++i)
    pick.push_back(cboPick_[static_cast<std::size_t>(i)]->currentData().toInt());
  // A choice that Of refuses becomes the default channels.
  return RememberedChannels::Of(count, pick).value_or(RememberedChannels{});
}

} // namespace corbelle
