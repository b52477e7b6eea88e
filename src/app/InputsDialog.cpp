/*
 * Edits the further inputs of a take in a grid whose rows are built once and then shown or hidden.
 * The widgets hold the choice: Inputs reads the shown rows into a list, Add and Remove change that
 * list, and ShowInputs writes it back into the rows. FollowInputs must come after such a change,
 * so that the levels have the same inputs in the same order. A timer then draws the bars from the
 * levels. Whether a take was running at construction decides for the dialog's whole life which
 * controls can be used.
 */
#include "app/InputsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

constexpr int kLevelMs = 50;
// The bars read from -60 dBFS to full scale, in tenths of a dB.
constexpr double kFloorDb = -60;
constexpr int kLevelSteps = 600;
// The grid's columns; a further input's row has a widget in each, in this order.
enum Column { kNumber, kDevice, kLine, kGain, kLevel };

template <typename Widget> Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The index counts from 0 and the names from 1: input 0 has the bar barInputLevel1.
QProgressBar* LevelBar(std::size_t input) {
  auto* bar = Named(new QProgressBar, QString("barInputLevel%1").arg(input + 1));
  bar->setRange(0, kLevelSteps);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setAccessibleName(QString("Level of input %1").arg(input + 1));
  return bar;
}

} // namespace

// The members are initialised in the order of their declaration, and devices_ is read through
// lists_, so lists_ has to stay declared before it. The first input goes to the levels with a gain
// of 0 dB, a factor of 1, so its bar shows the peak unscaled.
InputsDialog::InputsDialog(const RememberedInputs& inputs, const First& first,
                           RecordingEngine& engine, QWidget* parent)
    : QDialog(parent), first_(first), opened_(inputs), lists_(engine.Input()),
      levels_(engine, TakeInput{"", first.line, 0}), devices_(lists_.Devices()) {
  setObjectName("frmInputs");
  setWindowTitle("Inputs");
  auto* layout = new QVBoxLayout(this);
  if (levels_.OfTheTake())
    layout->addWidget(Named(new QLabel("Recording: a gain changed is the take's at once; the "
                                       "inputs themselves are the take's until it ends."),
                            "lblInputsRecording"));
  grid_ = new QGridLayout;
  layout->addLayout(grid_);
  BuildGrid(first);
  add_ = Named(new QPushButton("&Add input"), "cmdAddInput");
  connect(add_, &QPushButton::clicked, this, [this] { Add(); });
  layout->addWidget(add_, 0, Qt::AlignLeft);
  layout->addWidget(BuildFile(inputs.mix));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Needs the rows and the Add button made above. FollowInputs comes next because it reads the
  // filled rows and the Mixed button, and the timer starts once the levels know the inputs.
  ShowInputs(inputs.also);
  FollowInputs();
  tick_ = new QTimer(this);
  tick_->setInterval(kLevelMs);
  connect(tick_, &QTimer::timeout, this, [this] { ShowLevels(); });
  tick_->start();
}

// The first five match the Column values; the Remove button lands in a sixth column, which has no
// header.
std::array<QWidget*, 6> InputsDialog::Row::Widgets() const {
  return {number, device, line, gain, level, remove};
}

void InputsDialog::BuildGrid(const First& first) {
  const char* headers[] = {"", "Device", "Line", "Gain", "Level"};
  for (int c = 0; c < static_cast<int>(std::size(headers)); ++c)
    grid_->addWidget(new QLabel(headers[c]), 0, c);
  BuildFirst(first);
  for (std::size_t i = 0; i < kRows; ++i)
    BuildRow(i);
}

void InputsDialog::BuildFirst(const First& first) {
  grid_->addWidget(new QLabel("1"), 1, kNumber);
  grid_->addWidget(Named(new QLabel(Text(first.deviceName)), "lblInputDevice1"), 1, kDevice);
  grid_->addWidget(Named(new QLabel(Text(first.line)), "lblInputLine1"), 1, kLine);
  grid_->addWidget(Named(new QLabel("Volume " + Text(first.volume)), "lblInputVolume1"), 1, kGain);
  firstLevel_ = LevelBar(0);
  grid_->addWidget(firstLevel_, 1, kLevel);
}

void InputsDialog::BuildRow(std::size_t i) {
  // Row 0 is input 2, as input 1 is the main window's. The grid has its headers in row 0 and the
  // first input in row 1, so n is both the number shown and the grid row.
  const int n = static_cast<int>(i) + 2;
  Row& row = rows_[i];
  row.number = new QLabel(QString::number(n));
  row.device = Named(new QComboBox, QString("cboInputDevice%1").arg(n));
  row.device->setAccessibleName(QString("Device of input %1").arg(n));
  row.line = Named(new QComboBox, QString("cboInputLine%1").arg(n));
  row.line->setAccessibleName(QString("Line of input %1").arg(n));
  row.gain = Named(new QDoubleSpinBox, QString("spnInputGain%1").arg(n));
  row.gain->setAccessibleName(QString("Gain of input %1").arg(n));
  row.gain->setRange(RememberedInputs::kMinGainDb, RememberedInputs::kMaxGainDb);
  row.gain->setDecimals(1);
  row.gain->setSingleStep(0.5);
  row.gain->setSuffix(" dB");
  row.level = LevelBar(i + 1);
  row.remove = Named(new QPushButton("Remove"), QString("cmdRemoveInput%1").arg(n));
  row.remove->setAccessibleName(QString("Remove input %1").arg(n));
  const auto widgets = row.Widgets();
  for (int c = 0; c < static_cast<int>(widgets.size()); ++c)
    grid_->addWidget(widgets[static_cast<std::size_t>(c)], n, c);
  // Qt sends activated for the user's choice alone, not for setCurrentIndex, so filling a row does
  // not come back here. The old line belongs to the old device, so the new device's first line is
  // taken. Holding row by reference works because rows_ is an array inside the dialog and its
  // elements never move.
  connect(row.device, &QComboBox::activated, this, [this, &row] {
    FillLines(row, "");
    if (row.line->count() > 0) row.line->setCurrentIndex(0);
    FollowInputs();
  });
  connect(row.line, &QComboBox::activated, this, [this] { FollowInputs(); });
  // Unlike activated, valueChanged is also sent when code sets the value, which is why ShowInput
  // blocks it.
  connect(row.gain, &QDoubleSpinBox::valueChanged, this,
          [this, i](double db) { levels_.SetGain(i, db); });
  connect(row.remove, &QPushButton::clicked, this, [this, i] { Remove(i); });
  const bool editable = !levels_.OfTheTake();
  row.device->setEnabled(editable);
  row.line->setEnabled(editable);
  row.remove->setEnabled(editable);
}

QGroupBox* InputsDialog::BuildFile(bool mix) {
  auto* file = Named(new QGroupBox("File"), "frmInputsFile");
  auto* layout = new QHBoxLayout(file);
  // Radio buttons with the same parent exclude each other, so Inputs can tell the choice from the
  // Mixed button alone.
  separate_ = Named(new QRadioButton("&Separate channels"), "optSeparate");
  separate_->setToolTip("Each input's channels in order: a mono microphone and a stereo monitor "
                        "make three channels");
  mixed_ = Named(new QRadioButton("&Mixed"), "optMixed");
  mixed_->setToolTip("The inputs mixed at their gains into the take's channels");
  (mix ? mixed_ : separate_)->setChecked(true);
  layout->addWidget(separate_);
  layout->addWidget(mixed_);
  file->setEnabled(!levels_.OfTheTake());
  return file;
}

void InputsDialog::ShowInputs(const std::vector<TakeInput>& further) {
  // Inputs past kRows get no row, and Inputs then leaves them out.
  shown_ = std::min(further.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    Row& row = rows_[i];
    if (i < shown_) ShowInput(row, further[i]);
    for (QWidget* widget : row.Widgets())
      widget->setVisible(i < shown_);
  }
  // Stopping at kRows keeps Add from making an input that has no row.
  add_->setEnabled(!levels_.OfTheTake() && shown_ < kRows);
  adjustSize();
}

// A device or line that is no longer there stays chosen by its name, so the choice is not
// lost unseen; the take then says it cannot find it.
void InputsDialog::ShowInput(Row& row, const TakeInput& input) {
  // The levels may still hold the previous list while the rows are refilled. Without the block,
  // setting the gain would call SetGain for whatever input had that position before.
  const QSignalBlocker quietDevice(row.device), quietGain(row.gain);
  row.device->clear();
  for (std::size_t d = 0; d < devices_.size(); ++d)
    row.device->addItem(Text(devices_[d]), static_cast<int>(d));
  const auto found = std::find(devices_.begin(), devices_.end(), input.device);
  if (input.device.empty()) {
    // An empty name stands for the first input's device; with index -1 the box shows no choice.
    row.device->setCurrentIndex(first_.device);
  } else if (found != devices_.end()) {
    row.device->setCurrentIndex(static_cast<int>(found - devices_.begin()));
  } else {
    // The data -1 marks a device that is not in the list, and FillLines then asks for no lines.
    row.device->addItem(Text(input.device), -1);
    row.device->setCurrentIndex(row.device->count() - 1);
  }
  // Comes after the device is set, because FillLines reads the device from the box.
  FillLines(row, input.line);
  row.gain->setValue(input.gainDb);
}

void InputsDialog::FillLines(Row& row, const std::string& line) {
  const QSignalBlocker quiet(row.line);
  row.line->clear();
  // Both an empty box and a missing device give -1, so neither reaches the engine's lists.
  const int device = row.device->currentIndex() < 0 ? -1 : row.device->currentData().toInt();
  std::vector<std::string> lines;
  // While a take runs the device's mixer is the take's: the row shows its own line alone.
  if (device >= 0 && !levels_.OfTheTake()) lines = lists_.LinesOf(device);
  if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
    lines.push_back(line);
  for (const auto& name : lines)
    row.line->addItem(Text(name));
  // A line that was asked for is in the box by now, added above if need be. An empty one leaves
  // nothing chosen, and Inputs reads that back as an empty name.
  row.line->setCurrentIndex(line.empty() ? -1 : row.line->findText(Text(line)));
}

// With the lines "Mic", "Line" and "Monitor" and the first input on "Mic", the new one gets
// "Line". If there is no other line, none is set here.
TakeInput InputsDialog::NewInput() const {
  TakeInput input;
  const std::vector<std::string> lines = lists_.LinesOf(first_.device);
  const auto other = std::find_if(lines.begin(), lines.end(),
                                  [this](const std::string& line) { return line != first_.line; });
  if (other != lines.end()) input.line = *other;
  return input;
}

RememberedInputs InputsDialog::Inputs() const {
  RememberedInputs inputs;
  inputs.mix = mixed_->isChecked();
  for (std::size_t i = 0; i < shown_; ++i) {
    const Row& row = rows_[i];
    TakeInput input;
    const int device = row.device->currentIndex() < 0 ? -1 : row.device->currentData().toInt();
    // The first input's device is named as the first's: it follows the main window's choice.
    if (device != first_.device) input.device = row.device->currentText().toStdString();
    input.line = row.line->currentText().toStdString();
    input.gainDb = row.gain->value();
    inputs.also.push_back(input);
  }
  return inputs;
}

// Cancel, and Escape too, end here. Add and Remove are disabled while a take runs, so row i is
// still the input opened_.also[i]. Without a take the gains went no further than the dialog's own
// levels, and there is nothing to put back.
void InputsDialog::reject() {
  if (levels_.OfTheTake())
    for (std::size_t i = 0; i < shown_; ++i)
      if (rows_[i].gain->value() != opened_.also[i].gainDb)
        levels_.SetGain(i, opened_.also[i].gainDb);
  QDialog::reject();
}

void InputsDialog::Add() {
  std::vector<TakeInput> further = Inputs().also;
  // The button works only below kRows, so the new input gets the last shown row, at shown_ - 1.
  further.push_back(NewInput());
  ShowInputs(further);
  FollowInputs();
  // Its line is what a new input is most often changed in: the keys go there.
  rows_[shown_ - 1].line->setFocus();
}

// i is a position, not a lasting identity: with inputs 2, 3 and 4 shown, i = 1 takes out input 3,
// and the old input 4 moves up and becomes input 3. The widgets stay where they are, so the i
// bound to each button remains right.
void InputsDialog::Remove(std::size_t i) {
  std::vector<TakeInput> further = Inputs().also;
  further.erase(further.begin() + static_cast<std::ptrdiff_t>(i));
  ShowInputs(further);
  FollowInputs();
}

void InputsDialog::FollowInputs() { levels_.Follow(Inputs().also); }

// The levels count the main window's input as 0, so row i reads level i + 1.
void InputsDialog::ShowLevels() {
  ShowLevel(*firstLevel_, levels_.Peak(0), levels_.Failure(0));
  for (std::size_t i = 0; i < shown_; ++i)
    ShowLevel(*rows_[i].level, levels_.Peak(i + 1), levels_.Failure(i + 1));
}

void InputsDialog::ShowLevel(QProgressBar& bar, float peak, const std::string& failure) {
  // The logarithm of 0 is minus infinity, so silence is set to the floor instead.
  const double db = peak > 0 ? 20 * std::log10(peak) : kFloorDb;
  // A peak of 0.1 is -20 dB, and (-20 + 60) * 10 gives step 400. A gain can lift a peak to 2.0,
  // about 6 dB, which would be step 660 and is held at 600; levels under -60 dB are held at 0.
  bar.setValue(std::clamp(static_cast<int>(std::lround((db - kFloorDb) * 10)), 0, kLevelSteps));
  bar.setEnabled(failure.empty());
  bar.setToolTip(Text(failure));
}

} // namespace corbelle
