#include "app/RecordingOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace corbelle {

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

template <typename Widget> Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

QTime FromSeconds(int seconds) { return QTime(0, 0).addSecs(seconds); }

int ToSeconds(const QTime& time) { return QTime(0, 0).secsTo(time); }

// A check box that enables the field beside it, on one row of the form.
QCheckBox* AddSwitchedRow(QFormLayout* form, QCheckBox* check, QWidget* field, bool on) {
  check->setChecked(on);
  field->setEnabled(on);
  QObject::connect(check, &QCheckBox::toggled, field, &QWidget::setEnabled);
  form->addRow(check, field);
  // Tab goes from the box to its field, whichever was made first.
  QWidget::setTabOrder(check, field);
  return check;
}

QDoubleSpinBox* DoubleSpin(const char* name, double min, double max, double value,
                           const char* suffix) {
  auto* spin = Named(new QDoubleSpinBox, name);
  spin->setRange(min, max);
  spin->setDecimals(1);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

QSpinBox* Spin(const char* name, int min, int max, int value, const char* suffix) {
  auto* spin = Named(new QSpinBox, name);
  spin->setRange(min, max);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

} // namespace

RecordingOptionsDialog::RecordingOptionsDialog(const TakePlan& plan, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmRecordingOptions");
  setWindowTitle("Recording options");
  new QVBoxLayout(this);
  BuildTimer(plan);
  BuildSoundActivated(plan.take);
  BuildSplit(plan.take);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout()->addWidget(buttons);
}

void RecordingOptionsDialog::BuildTimer(const TakePlan& plan) {
  auto* group = Named(new QGroupBox("Timer", this), "grpTimer");
  auto* form = new QFormLayout(group);
  timStartAt_ = Named(new QTimeEdit(FromSeconds(plan.startAt.value_or(0))), "timStartAt");
  timStartAt_->setDisplayFormat("HH:mm:ss");
  chkStartAt_ = AddSwitchedRow(form, Named(new QCheckBox("&Start at"), "chkStartAt"), timStartAt_,
                               plan.startAt.has_value());
  timStopAt_ = Named(new QTimeEdit(FromSeconds(plan.stopAt.value_or(0))), "timStopAt");
  timStopAt_->setDisplayFormat("HH:mm:ss");
  chkStopAt_ = AddSwitchedRow(form, Named(new QCheckBox("S&top at"), "chkStopAt"), timStopAt_,
                              plan.stopAt.has_value());
  const int after = static_cast<int>(std::lround(plan.take.stopAfterSeconds));
  timStopAfter_ = Named(new QTimeEdit(FromSeconds(after)), "timStopAfter");
  timStopAfter_->setDisplayFormat("HH:mm:ss");
  chkStopAfter_ = AddSwitchedRow(form, Named(new QCheckBox("Stop &after"), "chkStopAfter"),
                                 timStopAfter_, after > 0);
  const auto maxMb = static_cast<int>(plan.take.maxBytes / kMegabyte);
  spnMaxSize_ = Spin("spnMaxSize", 1, 1 << 20, maxMb > 0 ? maxMb : 650, " MB");
  chkMaxSize_ = AddSwitchedRow(form, Named(new QCheckBox("Stop at si&ze"), "chkMaxSize"),
                               spnMaxSize_, plan.take.maxBytes > 0);
  layout()->addWidget(group);
}

void RecordingOptionsDialog::BuildSoundActivated(const TakeOptions& take) {
  auto* group = Named(new QGroupBox("Sound-activated", this), "grpSound");
  auto* form = new QFormLayout(group);
  chkSound_ = Named(new QCheckBox("&Record only while the level is at or above"), "chkSound");
  spnThreshold_ = DoubleSpin("spnThreshold", -120, 0, take.thresholdDb.value_or(-30), " dBFS");
  AddSwitchedRow(form, chkSound_, spnThreshold_, take.thresholdDb.has_value());
  spnHold_ = DoubleSpin("spnHold", 0, 3600, take.holdSeconds, " s");
  form->addRow("Pause after this much below it:", spnHold_);
  spnPreRoll_ = DoubleSpin("spnPreRoll", 0, 60, take.preRollSeconds, " s");
  form->addRow("Pre-roll written before each start:", spnPreRoll_);
  for (QWidget* field : {static_cast<QWidget*>(spnHold_), static_cast<QWidget*>(spnPreRoll_)}) {
    field->setEnabled(chkSound_->isChecked());
    connect(chkSound_, &QCheckBox::toggled, field, &QWidget::setEnabled);
  }
  layout()->addWidget(group);
}

void RecordingOptionsDialog::BuildSplit(const TakeOptions& take) {
  auto* group = Named(new QGroupBox("Split into files", this), "grpSplit");
  auto* form = new QFormLayout(group);
  const int minutes = static_cast<int>(std::lround(take.splitSeconds / 60));
  spnSplitMinutes_ = Spin("spnSplitMinutes", 1, 24 * 60, minutes > 0 ? minutes : 60, " min");
  chkSplitTime_ = AddSwitchedRow(form, Named(new QCheckBox("&Every"), "chkSplitTime"),
                                 spnSplitMinutes_, take.splitSeconds > 0);
  const auto splitMb = static_cast<int>(take.splitBytes / kMegabyte);
  spnSplitSize_ = Spin("spnSplitSize", 1, 4095, splitMb > 0 ? splitMb : 650, " MB");
  chkSplitSize_ = AddSwitchedRow(form, Named(new QCheckBox("E&very"), "chkSplitSize"),
                                 spnSplitSize_, take.splitBytes > 0);
  chkSplitPause_ = Named(new QCheckBox("At every sound-activated &pause"), "chkSplitPause");
  chkSplitPause_->setChecked(take.splitOnPause);
  form->addRow(chkSplitPause_);
  layout()->addWidget(group);
}

TakePlan RecordingOptionsDialog::Plan() const {
  TakePlan plan;
  if (chkStartAt_->isChecked()) plan.startAt = ToSeconds(timStartAt_->time());
  if (chkStopAt_->isChecked()) plan.stopAt = ToSeconds(timStopAt_->time());
  TakeOptions& take = plan.take;
  if (chkStopAfter_->isChecked()) take.stopAfterSeconds = ToSeconds(timStopAfter_->time());
  if (chkMaxSize_->isChecked())
    take.maxBytes = static_cast<std::uint64_t>(spnMaxSize_->value()) * kMegabyte;
  if (chkSound_->isChecked()) {
    take.thresholdDb = spnThreshold_->value();
    take.holdSeconds = spnHold_->value();
    take.preRollSeconds = spnPreRoll_->value();
  }
  if (chkSplitTime_->isChecked()) take.splitSeconds = spnSplitMinutes_->value() * 60.0;
  if (chkSplitSize_->isChecked())
    take.splitBytes = static_cast<std::uint64_t>(spnSplitSize_->value()) * kMegabyte;
  take.splitOnPause = chkSplitPause_->isChecked() && take.thresholdDb.has_value();
  return plan;
}

} // namespace corbelle
