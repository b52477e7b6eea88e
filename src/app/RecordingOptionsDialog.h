#pragma once

#include "settings/RememberedOptions.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QTime;
class QTimeEdit;

namespace corbelle {

// "Recording options": the timer, sound-activated recording, splits of the next takes and the
// seconds kept before Start, in four groups. It edits a copy of the options, every value kept
// whether switched on or not; OK hands them back. A start time never given shows as the next whole
// minute after now (a time of day), and stays not given unless "Start at" is switched on.
class RecordingOptionsDialog : public QDialog {
public:
  RecordingOptionsDialog(const RememberedOptions& options, const QTime& now, QWidget* parent);

  RememberedOptions Options() const;

private:
  void BuildTimer(const RememberedOptions& options, const QTime& now);
  void BuildSoundActivated(const RememberedOptions& options);
  void BuildSplit(const RememberedOptions& options);
  void BuildBeforeStart(const RememberedOptions& options);

  bool startAtGiven_ = true;
  QCheckBox* chkStartAt_ = nullptr;
  QTimeEdit* timStartAt_ = nullptr;
  QCheckBox* chkStopAt_ = nullptr;
  QTimeEdit* timStopAt_ = nullptr;
  QCheckBox* chkStopAfter_ = nullptr;
  QTimeEdit* timStopAfter_ = nullptr;
  QCheckBox* chkMaxSize_ = nullptr;
  QSpinBox* spnMaxSize_ = nullptr;
  QCheckBox* chkSound_ = nullptr;
  QDoubleSpinBox* spnThreshold_ = nullptr;
  QDoubleSpinBox* spnHold_ = nullptr;
  QDoubleSpinBox* spnPreRoll_ = nullptr;
  QCheckBox* chkSplitTime_ = nullptr;
  QSpinBox* spnSplitMinutes_ = nullptr;
  QCheckBox* chkSplitSize_ = nullptr;
  QSpinBox* spnSplitSize_ = nullptr;
  QCheckBox* chkSplitPause_ = nullptr;
  QCheckBox* chkKeepBefore_ = nullptr;
  QDoubleSpinBox* spnKeepBefore_ = nullptr;
};

} // namespace corbelle
