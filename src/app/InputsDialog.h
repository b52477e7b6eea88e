#pragma once

#include "app/InputLevels.h"
#include "app/InputLists.h"
#include "settings/RememberedInputs.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace corbelle {

// "Inputs": the inputs of the next takes. The first is the main window's device, line and volume,
// shown here as they are; each further one has its device and line, from the engine's lists as
// the main window's boxes have them, and its gain; Add and Remove; and whether the file holds the
// inputs' channels in order or mixed. Every input has a level bar while the dialog is open.
// While a take runs the dialog shows its inputs, and only their gains change, each at once in
// the take. OK hands the choice back.
class InputsDialog : public QDialog {
public:
  // What the main window shows of the first input; device is the index of its device in the
  // engine's list (-1 for none).
  struct First {
    std::int32_t device = -1;
    std::string deviceName, line, volume;
  };

  InputsDialog(const RememberedInputs& inputs, const First& first, RecordingEngine& engine,
               QWidget* parent);

  RememberedInputs Inputs() const;
  // While a take runs, the gains go back in the take to what they were at the opening.
  void reject() override;

private:
  static constexpr std::size_t kRows = RememberedInputs::kMaxFurther;
  struct Row {
    QLabel* number = nullptr;
    QComboBox* device = nullptr;
    QComboBox* line = nullptr;
    QDoubleSpinBox* gain = nullptr;
    QProgressBar* level = nullptr;
    QPushButton* remove = nullptr;
    // In the grid's order.
    std::array<QWidget*, 6> Widgets() const;
  };

  void BuildGrid(const First& first);
  void BuildFirst(const First& first);
  void BuildRow(std::size_t i);
  QGroupBox* BuildFile(bool mix);
  // The rows show these further inputs, the rows below them hidden.
  void ShowInputs(const std::vector<TakeInput>& further);
  void ShowInput(Row& row, const TakeInput& input);
  void FillLines(Row& row, const std::string& line);
  // A new input: on the first input's device, at the first of its lines the first does not
  // record (its monitor, where the first is the microphone).
  TakeInput NewInput() const;
  void Add();
  void Remove(std::size_t i);
  void FollowInputs();
  void ShowLevels();
  static void ShowLevel(QProgressBar& bar, float peak, const std::string& failure);

  First first_;
  RememberedInputs opened_;
  InputLists lists_;
  InputLevels levels_;
  std::vector<std::string> devices_;
  std::size_t shown_ = 0;
  QGridLayout* grid_ = nullptr;
  QProgressBar* firstLevel_ = nullptr;
  std::array<Row, kRows> rows_{};
  QPushButton* add_ = nullptr;
  QRadioButton* separate_ = nullptr;
  QRadioButton* mixed_ = nullptr;
  QTimer* tick_ = nullptr;
};

} // namespace corbelle
