/*
 * Builds a dialog from a set of options and reads a new set back out of its widgets. The
 * constructor creates the layout, then the four Build methods each add one group, going through
 * small helpers that name a widget, set its limits and tie a field to its check box. The widgets
 * hold the edited values from then on, and Options() collects them, switched on or not. One thing
 * is remembered beside the widgets: whether a start time had been given, which decides if the time
 * on show counts as a real one.
 */
#include "app/RecordingOptionsDialog.h"

#include "app/TimeField.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corbelle {

namespace {

using Options = RememberedOptions;

template <typename Widget> Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// A QTime stays within one day, so times and durations alike run from 0 to 86399 seconds here:
// 3723 becomes 01:02:03, and ToSeconds turns that back into 3723.
QTime FromSeconds(int seconds) { return QTime(0, 0).addSecs(seconds); }

int ToSeconds(const QTime& time) { return QTime(0, 0).secsTo(time); }

// Drops the seconds, then adds a minute: 10:15:30 and 10:15:00 both give 10:16, and 23:59:30 wraps
// round to 00:00.
QTime NextWholeMinute(const QTime& now) { return QTime(now.hour(), now.minute()).addSecs(60); }

QTimeEdit* TimeEdit(const char* name, int seconds) {
  return Named(new TimeField(FromSeconds(seconds)), name);
}

// A check box that enables the field beside it, on one row of the form.
QCheckBox* AddSwitchedRow(QFormLayout* form, QCheckBox* check, QWidget* field, bool on) {
  // The state is set before the signal is connected, so the field has to be enabled or disabled by
  // hand once; from then on toggled does it.
  check->setChecked(on);
  field->setEnabled(on);
  QObject::connect(check, &QCheckBox::toggled, field, &QWidget::setEnabled);
  // The row comes before the tab order: addRow puts both widgets into the form's group, and Qt
  // sets no tab order between widgets of different windows.
  form->addRow(check, field);
  // Tab goes from the box to its field, whichever was made first.
  QWidget::setTabOrder(check, field);
  return check;
}

QDoubleSpinBox* DoubleSpin(const char* name, double min, double max, double value,
                           const char* suffix) {
  auto* spin = Named(new QDoubleSpinBox, name);
  // Range and decimals come before the value, because setValue clamps and rounds to what is in
  // force at that moment. A value with more than one decimal is therefore rounded here, and
  // Options() returns it rounded.
  spin->setRange(min, max);
  spin->setDecimals(1);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

QSpinBox* Spin(const char* name, int min, int max, int value, const char* suffix) {
  auto* spin = Named(new QSpinBox, name);
  // The range must be set first: a new QSpinBox ends at 99, and a value of 650 set before it would
  // be cut to 99.
  spin->setRange(min, max);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

} // namespace

RecordingOptionsDialog::RecordingOptionsDialog(const RememberedOptions& options, const QTime& now,
                                               QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmRecordingOptions");
  setWindowTitle("Recording options");
  // The layout installs itself on the dialog; the Build methods reach it through layout(), so it
  // has to exist before they run, and their order is the order of the groups on screen.
  new QVBoxLayout(this);
  BuildTimer(options, now);
  BuildSoundActivated(options);
  BuildSplit(options);
  BuildBeforeStart(options);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout()->addWidget(buttons);
}

void RecordingOptionsDialog::BuildTimer(const RememberedOptions& options, const QTime& now) {
  auto* group = Named(new QGroupBox("Timer", this), "grpTimer");
  auto* form = new QFormLayout(group);
  // Noted before the field is filled, since the field shows a time in either case and can't tell a
  // given one from the suggestion.
  startAtGiven_ = options.startAt.value != Options::kNoTime;
  timStartAt_ = TimeEdit("timStartAt",
                         startAtGiven_ ? options.startAt.value : ToSeconds(NextWholeMinute(now)));
  chkStartAt_ = AddSwitchedRow(form, Named(new QCheckBox("&Start at"), "chkStartAt"), timStartAt_,
                               options.startAt.on);
  timStopAt_ = TimeEdit("timStopAt", options.stopAt.value);
  chkStopAt_ = AddSwitchedRow(form, Named(new QCheckBox("S&top at"), "chkStopAt"), timStopAt_,
                              options.stopAt.on);
  timStopAfter_ = TimeEdit("timStopAfter", options.stopAfter.value);
  chkStopAfter_ = AddSwitchedRow(form, Named(new QCheckBox("Stop &after"), "chkStopAfter"),
                                 timStopAfter_, options.stopAfter.on);
  // The size starts at 1, so no size of zero comes out of the field; whether the limit applies is
  // told by the check box alone.
  spnMaxSize_ = Spin("spnMaxSize", 1, Options::kMaxSizeMb, options.maxSizeMb.value, " MB");
  chkMaxSize_ = AddSwitchedRow(form, Named(new QCheckBox("Stop at si&ze"), "chkMaxSize"),
                               spnMaxSize_, options.maxSizeMb.on);
  layout()->addWidget(group);
}

void RecordingOptionsDialog::BuildSoundActivated(const RememberedOptions& options) {
  auto* group = Named(new QGroupBox("Sound-activated", this), "grpSound");
  auto* form = new QFormLayout(group);
  chkSound_ = Named(new QCheckBox("&Record only while the level is at or above"), "chkSound");
  spnThreshold_ = DoubleSpin("spnThreshold", TakeLimits::kMinThresholdDb,
                             TakeLimits::kMaxThresholdDb, options.thresholdDb.value, " dBFS");
  AddSwitchedRow(form, chkSound_, spnThreshold_, options.thresholdDb.on);
  spnHold_ = DoubleSpin("spnHold", 0, TakeLimits::kMaxHoldSeconds, options.holdSeconds, " s");
  form->addRow("Pause after this much below it:", spnHold_);
  spnPreRoll_ =
      DoubleSpin("spnPreRoll", 0, TakeLimits::kMaxPreRollSeconds, options.preRollSeconds, " s");
  form->addRow("Pre-roll written before each start:", spnPreRoll_);
  // AddSwitchedRow ties one field to its box, and the sound switch governs three. These two get
  // the same link here, starting from the state that AddSwitchedRow has just given the box.
  for (QWidget* field : {static_cast<QWidget*>(spnHold_), static_cast<QWidget*>(spnPreRoll_)}) {
    field->setEnabled(chkSound_->isChecked());
    connect(chkSound_, &QCheckBox::toggled, field, &QWidget::setEnabled);
  }
  layout()->addWidget(group);
}

void RecordingOptionsDialog::BuildSplit(const RememberedOptions& options) {
  auto* group = Named(new QGroupBox("Split into files", this), "grpSplit");
  auto* form = new QFormLayout(group);
  spnSplitMinutes_ =
      Spin("spnSplitMinutes", 1, Options::kMaxSplitMinutes, options.splitMinutes.value, " min");
  chkSplitTime_ = AddSwitchedRow(form, Named(new QCheckBox("&Every"), "chkSplitTime"),
                                 spnSplitMinutes_, options.splitMinutes.on);
  spnSplitSize_ =
      Spin("spnSplitSize", 1, Options::kMaxSplitSizeMb, options.splitSizeMb.value, " MB");
  chkSplitSize_ = AddSwitchedRow(form, Named(new QCheckBox("E&very"), "chkSplitSize"),
                                 spnSplitSize_, options.splitSizeMb.on);
  chkSplitPause_ = Named(new QCheckBox("At every sound-activated &pause"), "chkSplitPause");
  chkSplitPause_->setChecked(options.splitOnPause);
  form->addRow(chkSplitPause_);
  layout()->addWidget(group);
}

void RecordingOptionsDialog::BuildBeforeStart(const RememberedOptions& options) {
  auto* group = Named(new QGroupBox("Before Start", this), "grpBeforeStart");
  auto* form = new QFormLayout(group);
  spnKeepBefore_ = DoubleSpin("spnKeepBefore", Options::kMinKeepBeforeSeconds,
                              TakeLimits::kMaxPreRollSeconds, options.keepBefore.value, " s");
  chkKeepBefore_ = AddSwitchedRow(
      form, Named(new QCheckBox("&Keep the last seconds before Start"), "chkKeepBefore"),
      spnKeepBefore_, options.keepBefore.on);
  layout()->addWidget(group);
}

RememberedOptions RecordingOptionsDialog::Options() const {
  RememberedOptions o;
  const bool startAt = chkStartAt_->isChecked();
  // With no start time given, a dialog opened at 10:15:30 shows 10:16. Left unticked, it returns
  // kNoTime and the suggestion is dropped; ticked, it returns 36960 seconds. A time given earlier
  // is kept even when unticked.
  o.startAt = {startAt,
               startAt || startAtGiven_ ? ToSeconds(timStartAt_->time()) : Options::kNoTime};
  o.stopAt = {chkStopAt_->isChecked(), ToSeconds(timStopAt_->time())};
  o.stopAfter = {chkStopAfter_->isChecked(), ToSeconds(timStopAfter_->time())};
  o.maxSizeMb = {chkMaxSize_->isChecked(), spnMaxSize_->value()};
  o.thresholdDb = {chkSound_->isChecked(), spnThreshold_->value()};
  o.holdSeconds = spnHold_->value();
  o.preRollSeconds = spnPreRoll_->value();
  o.splitMinutes = {chkSplitTime_->isChecked(), spnSplitMinutes_->value()};
  o.splitSizeMb = {chkSplitSize_->isChecked(), spnSplitSize_->value()};
  o.splitOnPause = chkSplitPause_->isChecked();
  o.keepBefore = {chkKeepBefore_->isChecked(), spnKeepBefore_->value()};
  return o;
}

} // namespace corbelle
