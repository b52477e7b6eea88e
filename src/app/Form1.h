#pragma once

#include "app/Form1Services.h"
#include "dialogs/CCommonDialogs.h"
#include "display/LiveDisplay.h"
#include "engine/RecordingEngine.h"
#include "platform/desktop/filedialog/FileDialog.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/desktop/shell/Shell.h"
#include "remote/RemoteRecorder.h"
#include "settings/Remembered.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;

namespace corbelle {

namespace platform {
class PictureBox;
class Twips;
} // namespace platform
class DeviceComboBox;
class StatusPanel;
class TakesWindow;

// The main window: input, output, effects, live display and the one Start/Stop button.
class Form1 final : public QWidget {
  Q_OBJECT

public:
  static constexpr char kTitle[] = "Corbelle";
  // The window's title while a take records or waits.
  static constexpr char kRecordingTitle[] = "Recording - Corbelle";

  explicit Form1(Form1Services services, QWidget* parent = nullptr);
  ~Form1() override;

  RecordingEngine& Engine() { return *engine_; }
  CCommonDialogs& dlgCommon() { return *dlgCommon_; }
  // The take the controls choose now, as Start and the listening take it (Start adds the name it
  // makes where the file box holds none of the user's).
  TakeChoice ControlsChoice() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  // Sees the application's quit (a session manager's logout sends it), so the window closes
  // without asking anything.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildWindow(const platform::Twips& tw);
  void BuildInputFrame(const platform::Twips& tw);
  void BuildOutputFrame(const platform::Twips& tw);
  void BuildEffectsFrame(const platform::Twips& tw);
  void BuildDisplay(const platform::Twips& tw);
  void BuildMenu();
  // Screen readers' names and the Tab order, both in the order of the layout.
  void DescribeControls();
  void Form_Load();

  void cmdDo_Click();
  TakeChoice ChosenTake();
  void cmdBrowse_Click();
  void cboDev_Click(int index);
  void cboRecLine_Click(int index);
  void sldVol_Change();
  void ShowVolumePercent();
  void FillLineList();
  void chkFX_Click(std::size_t k);
  void cmdFXOpts_Click();
  void cmdSelFmt_Click();
  void cboSamplerate_Click();
  void chkStereo_Click();
  // Record > Channels: the count and the device's channels picked, kept in step with the stereo
  // box (checked for two channels and more).
  void ChooseChannels();
  // After a change of the channels: the format and the chain follow a new count, the bars, their
  // tooltips and the stereo box's caption the channels' names.
  void FollowChannels(bool countChanged);
  void ShowChannels();
  // Record > Inputs: the further inputs of the next takes and separate or mixed; while a take
  // runs, its inputs, whose gains change in the take at once.
  void ChooseInputs();
  // The take's channels by name: the device's names of the channels picked, else numbers.
  std::vector<std::string> TakeChannelNames() const;
  std::string RecordingTitle() const;
  // The rate box's rate; a text that is no rate has been reported then.
  std::optional<std::int32_t> ChosenRate();
  std::int16_t ChosenChannels() const;
  // The format chooser for the rate and the channels in the controls.
  void ChooseFormat(std::int32_t rate);
  // The output format follows the rate and the channels in the controls; the box shows it.
  void ShowFormatFor(std::int32_t rate);
  // The effect chain follows the controls between recordings; no rate keeps the chain's.
  void FollowFormat(std::optional<std::int32_t> rate, std::int16_t channels);
  void tmrVis_Timer();
  void SetStatusTexts(const LiveDisplay::StatusTexts& texts);
  void ShowLost();
  void ShowTakeStatus();
  void UpdateNextTake();
  // Idle with "Keep the last seconds before Start" on, the engine listens to the chosen device
  // in the chosen format (anew after a change of either); otherwise the device is closed.
  void FollowListening();
  // The same, once the event that changed the state or a choice is over.
  void FollowListeningLater();
  bool MayReplace(const std::string& fileName);
  bool MayReplaceParts(const std::vector<std::string>& parts);
  void TakeFileName(const QString& name);

  // What the last run left, checked: the window's choices and the chain's settings.
  void ApplyRemembered();
  void RestoreFormat();
  void RestoreFileType();
  void RestoreInput();
  void RestoreLine();
  void RememberDevice(int index);
  void RememberOutput();
  void RememberEffects();
  void Remember();
  // The recordings folder, and a fresh take's name in it from the time of the Start.
  std::string RecordingsFolder() const;
  std::string NextTakeName() const;
  void OpenRecordingsFolder();
  // File > Takes: the takes window, made at its first opening and kept while the window lives.
  void ShowTakes();
  void ShowAbout();
  void ShowRecordingOptions();
  void ShowNotice(const std::string& text);

  void Render(RecordingState state);
  void EnableFrames(bool enabled);
  void FillDeviceList();
  void UpdateFormatText();
  void Warn(const std::string& text);
  void QuitOnRequest();
  // The remote interface on the session bus, its calls run through the window's own handlers.
  void ServeRemote();
  void ShowWindow();
  void ShowStatusIcon();
  std::string StatusIconText();

  Form1Services services_;
  std::unique_ptr<RecordingEngine> engine_;
  std::unique_ptr<CCommonDialogs> dlgCommon_;
  std::unique_ptr<LiveDisplay> display_;
  std::unique_ptr<RemoteRecorder> remote_;
  std::unique_ptr<TakesWindow> takesWindow_;
  bool blnLoaded_ = false;
  bool closing_ = false;
  // The program quits on a request from outside (a signal, the session's logout): the take is
  // stopped as Stop does and nothing is asked.
  bool quitRequested_ = false;
  bool stoppedOnce_ = false; // the idle caption changes with the first stop
  bool takeEnding_ = false;  // between a take's Stopping and its Idle
  // The file box's name was chosen (and, if it existed, replacing it confirmed) since the last
  // Start opened it.
  bool fileConfirmed_ = false;
  // The file box shows a name the window made, and the next Start makes a new one.
  bool autoNamed_ = false;
  std::string takeName_; // the made name handed to the running Start, shown once it records
  Remembered remembered_;
  // What the next takes record: the stereo box tells one or two channels, the Channels dialog
  // any count and the device's channels picked.
  RememberedChannels channels_;
  // The inputs of the take the last Start began, which the Inputs dialog shows while it runs.
  RememberedInputs takeInputs_;
  // What the idle status bar says of the next take's options; "" for a plain take.
  std::string nextTake_;
  // What the last take saved, until the next Start or change of a choice.
  std::string savedTake_;
  // That the settings file was damaged and where it was kept; "" when it was read whole.
  std::string settingsNotice_;
  // What the idle status bar says of the listening: that it listens, or why it cannot.
  std::string listening_;

  QGroupBox* frmInp_ = nullptr;
  DeviceComboBox* cboDev_ = nullptr;
  QComboBox* cboRecLine_ = nullptr;
  QSlider* sldVol_ = nullptr;
  QLabel* lblVolPer_ = nullptr;
  QGroupBox* frmOut_ = nullptr;
  QLineEdit* txtFile_ = nullptr;
  QPushButton* cmdBrowse_ = nullptr;
  QComboBox* cboSamplerate_ = nullptr;
  QCheckBox* chkStereo_ = nullptr;
  QLineEdit* txtWAVFmt_ = nullptr;
  QPushButton* cmdSelFmt_ = nullptr;
  QGroupBox* frmEffects_ = nullptr;
  std::array<QCheckBox*, 4> chkFX_{};
  QPushButton* cmdFXOpts_ = nullptr;
  QPushButton* cmdDo_ = nullptr;
  platform::PictureBox* picFreq_ = nullptr;
  platform::PictureBox* picAmpl_ = nullptr;
  platform::PictureBox* picVUL_ = nullptr;
  platform::PictureBox* picVUR_ = nullptr;
  QStatusBar* sbar_ = nullptr;
  StatusPanel* lblTake_ = nullptr; // what a take waits for or runs with, or what it saved
  std::array<QLabel*, 2> sbarPanels_{};
  QAction* mnuAddMarker_ = nullptr; // enabled while a take runs
  QLabel* lblLost_ = nullptr;       // shown once the device dropped sound, until the next Start
  QTimer* tmrVis_ = nullptr;
  QMenuBar* menu_ = nullptr;
  QAction* mnuChooseFile_ = nullptr; // not while recording, as the file's button
  QAction* mnuStartStop_ = nullptr;
  QAction* mnuChannels_ = nullptr; // not while recording, as the frames it belongs with
  // A remembered device that is missing, until a device is chosen, and damaged settings.
  StatusPanel* lblNotice_ = nullptr;
};

} // namespace corbelle
