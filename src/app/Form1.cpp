#include "app/Form1.h"

#include "app/ChannelsDialog.h"
#include "app/CoalescedWrite.h"
#include "app/DeviceComboBox.h"
#include "app/InputLists.h"
#include "app/InputsDialog.h"
#include "app/RateKeyFilter.h"
#include "app/RecordingOptionsDialog.h"
#include "app/StatusPanel.h"
#include "app/TakeStatus.h"
#include "app/TakesWindow.h"
#include "app/VolumePercent.h"
#include "app/WindowPlace.h"
#include "fxsettings/frmFXOpts.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "platform/desktop/controls/DesignFont.h"
#include "platform/desktop/controls/Twips.h"
#include "platform/desktop/skin/Skin.h"

#include "common/SampleRate.h"
#include "display/StatusFormat.h"
#include "encoder/FileType.h"
#include "engine/PartName.h"
#include "settings/TakeName.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace corbelle {

namespace {

constexpr int kClientWidthTwips = 10680;
constexpr int kClientHeightTwips = 3390;
constexpr int kTimerMs = 25;
// The effect settings are written at most this often while a slider is dragged.
constexpr int kEffectsWriteMs = 1000;
constexpr char kCouldNotSelectDevice[] = "Couldn't select device!";
constexpr char kCouldNotSelectLine[] = "Couldn't select mixer line!";
constexpr char kCouldNotOpenFolder[] = "Couldn't open the recordings folder!";

// The controls in the order of the layout, left to right and top to bottom, with the names a
// screen reader gives them; Tab follows this order through the ones that take the focus.
struct Described {
  const char* control;
  const char* name;
};
constexpr Described kDescribed[] = {
    {"cboDev", "Device"},
    {"cboRecLine", "Line"},
    {"sldVol", "Volume"},
    {"txtFile", "Output file"},
    {"cmdBrowse", "Choose output file"},
    {"cboSamplerate", "Sample rate"},
    {"chkStereo", "Stereo"},
    {"txtWAVFmt", "Output format"},
    {"cmdSelFmt", "Choose output format"},
    {"picFreq", "Spectrum"},
    {"picAmpl", "Oscilloscope"},
    {"cmdDo", "Start or stop recording"},
    {"chkFX0", "Echo"},
    {"chkFX2", "Amplifier"},
    {"cmdFXOpts", "Effect settings"},
    {"chkFX1", "Phase shift"},
    {"chkFX3", "Equalizer"},
    {"picVUL", "Left channel level"},
    {"picVUR", "Right channel level"},
    {"sbar", "Status"},
};

QAction* AddEntry(QMenu* menu, const char* name, const char* text, const QKeySequence& key) {
  QAction* action = menu->addAction(text);
  action->setObjectName(name);
  action->setShortcut(key);
  return action;
}

constexpr char kFormatTitle[] = "Select WAV output format";
// The widest texts of the size and length panels: a size in MB, a length of a hundred minutes
// and more (the digits are as wide as one another).
constexpr const char* kWidestPanelTexts[] = {"Filesize: 8888.8 MB", "Length: 888:88"};

template <typename W> W* Place(W* widget, const char* name, const QRect& rect) {
  widget->setObjectName(name);
  widget->setGeometry(rect);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& rect) {
  return Place(new QLabel(text, parent), name, rect);
}

// A label sized to its text keeps its place and takes the width its text needs in the font at
// hand, which is wider than the designed one where Tahoma is missing.
QLabel* MakeAutoSizeLabel(QWidget* parent, const char* name, const char* text, const QRect& rect) {
  QLabel* label = MakeLabel(parent, name, text, rect);
  label->resize(label->sizeHint().width(), rect.height());
  return label;
}

// The status bar's panels are exactly one line of their font high. Above 100 % Qt draws text
// without hinting, and a descender may then reach a device pixel below the line, which the panel
// would cut: there the bar, at the window's foot, is a pixel taller.
int StatusBarSlack(const QWidget& window) { return window.devicePixelRatioF() > 1.0 ? 1 : 0; }

// The red of a loss: dark on a light status bar and light on a dark one, so that it reads as
// well as the bar's other texts (a contrast of 4.5 or more) in either theme.
QColor WarningRed(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? QColor(255, 128, 128)
                                                           : QColor(192, 0, 0);
}

platform::PictureBox* MakePictureBox(QWidget* parent, const char* name, const QRect& rect,
                                     const QColor& back) {
  auto* box = Place(new platform::PictureBox(parent), name, rect);
  box->SetBackColor(Rgb(back.red(), back.green(), back.blue()));
  return box;
}

} // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(std::move(services)) {
  const auto tw = platform::Twips::ForScreen();
  BuildWindow(tw);
  Form_Load();
}

Form1::~Form1() = default;

void Form1::BuildWindow(const platform::Twips& tw) {
  setObjectName("Form1");
  setWindowTitle(kTitle);
  setFont(platform::DesignFont::Make(platform::DesignFont::kTahoma, 8.25));
  setFixedSize(tw.ToPixels(kClientWidthTwips),
               tw.ToPixels(kClientHeightTwips) + StatusBarSlack(*this));
  BuildInputFrame(tw);
  BuildOutputFrame(tw);
  BuildEffectsFrame(tw);
  BuildDisplay(tw);

  cmdDo_ = Place(new QPushButton("Start Record", this), "cmdDo", tw.Rect(3683, 2055, 1515, 315));
  QFont bold = cmdDo_->font();
  bold.setBold(true);
  cmdDo_->setFont(bold);
  connect(cmdDo_, &QPushButton::clicked, this, [this] { cmdDo_Click(); });

  tmrVis_ = new QTimer(this);
  tmrVis_->setObjectName("tmrVis");
  tmrVis_->setInterval(kTimerMs);
  connect(tmrVis_, &QTimer::timeout, this, [this] { tmrVis_Timer(); });

  // The designed controls keep their places in an area below the menu bar; the window grows by
  // the bar's height.
  auto* area = Place(new QWidget(this), "designArea", rect());
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == area) continue;
    const QRect placed = child->geometry();
    child->setParent(area);
    child->setGeometry(placed);
  }
  BuildMenu();
  const int bar = menu_->sizeHint().height();
  menu_->setGeometry(0, 0, width(), bar);
  area->move(0, bar);
  setFixedSize(width(), height() + bar);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  DescribeControls();
}

void Form1::BuildMenu() {
  menu_ = new QMenuBar(this);
  menu_->setObjectName("menuBar");
  QMenu* file = menu_->addMenu("&File");
  mnuChooseFile_ = AddEntry(file, "mnuChooseFile", "&Choose output file...", Qt::CTRL | Qt::Key_S);
  connect(mnuChooseFile_, &QAction::triggered, this, [this] { cmdBrowse_Click(); });
  connect(AddEntry(file, "mnuOpenFolder", "&Open recordings folder", Qt::CTRL | Qt::Key_O),
          &QAction::triggered, this, [this] { OpenRecordingsFolder(); });
  QAction* takes = AddEntry(file, "mnuTakes", "&Takes...", Qt::CTRL | Qt::Key_T);
  takes->setEnabled(services_.takes.folder != nullptr);
  connect(takes, &QAction::triggered, this, [this] { ShowTakes(); });
  file->addSeparator();
  connect(AddEntry(file, "mnuQuit", "&Quit", Qt::CTRL | Qt::Key_Q), &QAction::triggered, this,
          [this] { close(); });
  // The one key that starts and stops from anywhere in the window, whatever has the focus.
  QMenu* record = menu_->addMenu("&Record");
  mnuStartStop_ = AddEntry(record, "mnuStartStop", "&Start/Stop recording", Qt::CTRL | Qt::Key_R);
  connect(mnuStartStop_, &QAction::triggered, this, [this] { cmdDo_Click(); });
  // A plain key: a text field that has the focus still takes its letter.
  mnuAddMarker_ = AddEntry(record, "mnuAddMarker", "Add &marker", Qt::Key_M);
  mnuAddMarker_->setEnabled(false);
  connect(mnuAddMarker_, &QAction::triggered, this, [this] { engine_->Recording().AddMarker(); });
  connect(AddEntry(record, "mnuRecordingOptions", "Recording &options...",
                   Qt::CTRL | Qt::SHIFT | Qt::Key_R),
          &QAction::triggered, this, [this] { ShowRecordingOptions(); });
  mnuChannels_ = AddEntry(record, "mnuChannels", "&Channels...", QKeySequence());
  connect(mnuChannels_, &QAction::triggered, this, [this] { ChooseChannels(); });
  // Open while recording too: the running take's gains are set there.
  connect(AddEntry(record, "mnuInputs", "&Inputs...", QKeySequence()), &QAction::triggered, this,
          [this] { ChooseInputs(); });
  connect(AddEntry(menu_->addMenu("&Effects"), "mnuFXOpts", "&Settings...", Qt::CTRL | Qt::Key_E),
          &QAction::triggered, this, [this] { cmdFXOpts_Click(); });
  connect(AddEntry(menu_->addMenu("&Help"), "mnuAbout", "&About Corbelle", Qt::Key_F1),
          &QAction::triggered, this, [this] { ShowAbout(); });
}

void Form1::DescribeControls() {
  QWidget* previous = nullptr;
  for (const auto& described : kDescribed) {
    auto* control = findChild<QWidget*>(described.control);
    if (control == nullptr) continue; // renamed elsewhere: unnamed, rather than a crash
    control->setAccessibleName(described.name);
    if ((control->focusPolicy() & Qt::TabFocus) == 0) continue;
    if (previous != nullptr) setTabOrder(previous, control);
    previous = control;
  }
}

void Form1::BuildInputFrame(const platform::Twips& tw) {
  frmInp_ = Place(new QGroupBox("Input", this), "frmInp", tw.Rect(120, 150, 5190, 1665));
  MakeLabel(frmInp_, "lblDev", "Device:", tw.Rect(375, 345, 765, 240));
  cboDev_ = Place(new DeviceComboBox(frmInp_), "cboDev", tw.Rect(1125, 300, 3615, 315));
  connect(cboDev_, &QComboBox::activated, this, [this](int index) {
    cboDev_Click(index);
    RememberDevice(index);
  });
  // Opened while idle, the list shows the devices there are now (a microphone plugged in since
  // the start appears); while recording the frame is disabled and the list cannot open.
  cboDev_->OnBeforePopup([this] {
    if (engine_->Recording().State() == RecordingState::Idle) FillDeviceList();
  });
  MakeLabel(frmInp_, "lblLine", "Line:", tw.Rect(375, 735, 615, 240));
  MakeLabel(frmInp_, "lblVol", "Volume:", tw.Rect(375, 1125, 690, 240));
  lblVolPer_ = MakeAutoSizeLabel(frmInp_, "lblVolPer", "100%", tw.Rect(4260, 1170, 435, 195));
  lblVolPer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The line list and the volume sit on the window itself, over the frame, so they stay usable
  // while the frame is disabled during a recording.
  cboRecLine_ = Place(new QComboBox(this), "cboRecLine", tw.Rect(1245, 845, 3615, 315));
  sldVol_ = Place(new QSlider(Qt::Horizontal, this), "sldVol", tw.Rect(1245, 1250, 3090, 345));
  sldVol_->setRange(0, 65535);
  sldVol_->setPageStep(2000);
  sldVol_->setSingleStep(1);
  sldVol_->setTickPosition(QSlider::NoTicks);
  sldVol_->setValue(0);
  connect(cboRecLine_, &QComboBox::activated, this, [this](int index) {
    cboRecLine_Click(index);
    remembered_.line = cboRecLine_->itemText(index).toStdString();
    Remember();
  });
  connect(sldVol_, &QSlider::valueChanged, this, [this] { sldVol_Change(); });
}

void Form1::BuildOutputFrame(const platform::Twips& tw) {
  frmOut_ = Place(new QGroupBox("Output", this), "frmOut", tw.Rect(5370, 150, 5190, 1665));
  auto* picOutXP = Place(new QWidget(frmOut_), "picOutXP", tw.Rect(75, 225, 5040, 1365));
  txtFile_ = Place(new QLineEdit(picOutXP), "txtFile", tw.Rect(150, 75, 4290, 285));
  txtFile_->setReadOnly(true);
  cmdBrowse_ = Place(new QPushButton("...", picOutXP), "cmdBrowse", tw.Rect(4500, 75, 465, 285));
  connect(cmdBrowse_, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
  MakeAutoSizeLabel(picOutXP, "lblSamplerate", "Samplerate:", tw.Rect(150, 510, 870, 195));
  cboSamplerate_ = Place(new QComboBox(picOutXP), "cboSamplerate", tw.Rect(1200, 450, 1290, 315));
  cboSamplerate_->setEditable(true);
  cboSamplerate_->addItems({"44100", "22050", "11025", "8000"});
  cboSamplerate_->setEditText("");
  cboSamplerate_->setInsertPolicy(QComboBox::NoInsert);
  // A typed "1" would otherwise be completed to "11025".
  cboSamplerate_->setCompleter(nullptr);
  RateKeyFilter::Install(cboSamplerate_);
  connect(cboSamplerate_, &QComboBox::activated, this, [this] { cboSamplerate_Click(); });
  // A typed rate opens no chooser, but the format follows it as it does a rate from the list.
  connect(cboSamplerate_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const auto rate = ParseSampleRate(text.toStdString())) ShowFormatFor(*rate);
  });
  chkStereo_ = Place(new QCheckBox("stereo", picOutXP), "chkStereo", tw.Rect(2625, 495, 1365, 240));
  // Raised whenever the value changes, also when the program sets it.
  connect(chkStereo_, &QCheckBox::toggled, this, [this] { chkStereo_Click(); });
  MakeAutoSizeLabel(picOutXP, "lblWAVFmt", "WAV Format:", tw.Rect(150, 930, 960, 195));
  txtWAVFmt_ = Place(new QLineEdit(picOutXP), "txtWAVFmt", tw.Rect(1200, 900, 3240, 285));
  txtWAVFmt_->setReadOnly(true);
  QPalette face = txtWAVFmt_->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  txtWAVFmt_->setPalette(face);
  cmdSelFmt_ = Place(new QPushButton("...", picOutXP), "cmdSelFmt", tw.Rect(4500, 900, 465, 285));
  connect(cmdSelFmt_, &QPushButton::clicked, this, [this] { cmdSelFmt_Click(); });
}

void Form1::BuildEffectsFrame(const platform::Twips& tw) {
  frmEffects_ =
      Place(new QGroupBox("Effects/Filters", this), "frmEffects", tw.Rect(5370, 2010, 4965, 990));
  struct Box {
    const char* caption;
    int left, top;
  };
  static constexpr Box kBoxes[] = {{"Echo", 300, 300},
                                   {"Phase Shift", 300, 600},
                                   {"Amplifier", 1650, 300},
                                   {"Equalizer", 1650, 600}};
  for (std::size_t k = 0; k < chkFX_.size(); ++k) {
    const std::string name = "chkFX" + std::to_string(k);
    chkFX_[k] = Place(new QCheckBox(kBoxes[k].caption, frmEffects_), name.c_str(),
                      tw.Rect(kBoxes[k].left, kBoxes[k].top, 1215, 240));
    connect(chkFX_[k], &QCheckBox::clicked, this, [this, k] { chkFX_Click(k); });
  }
  cmdFXOpts_ =
      Place(new QPushButton("Settings", frmEffects_), "cmdFXOpts", tw.Rect(3525, 300, 1215, 315));
  connect(cmdFXOpts_, &QPushButton::clicked, this, [this] { cmdFXOpts_Click(); });
}

void Form1::BuildDisplay(const platform::Twips& tw) {
  picFreq_ = MakePictureBox(this, "picFreq", tw.Rect(233, 2055, 1545, 325), Qt::black);
  picAmpl_ = MakePictureBox(this, "picAmpl", tw.Rect(1883, 2055, 1545, 325), Qt::black);
  MakeAutoSizeLabel(this, "lblVUchL", "Left Channel:", tw.Rect(270, 2580, 975, 195));
  MakeAutoSizeLabel(this, "lblVUchR", "Right Channel:", tw.Rect(270, 2805, 1065, 195));
  const QColor face = palette().color(QPalette::Button);
  picVUL_ = MakePictureBox(this, "picVUL", tw.Rect(1470, 2580, 3690, 195), face);
  picVUR_ = MakePictureBox(this, "picVUR", tw.Rect(1470, 2805, 3690, 195), face);

  sbar_ = Place(new QStatusBar(this), "sbar",
                tw.Rect(0, 3150, 10680, 240).adjusted(0, 0, 0, StatusBarSlack(*this)));
  sbar_->setSizeGripEnabled(false);
  const auto idle = LiveDisplay::IdleTexts();
  const std::string texts[] = {idle.fileSize, idle.length};
  for (std::size_t i = 0; i < sbarPanels_.size(); ++i) {
    sbarPanels_[i] = new QLabel(sbar_);
    sbarPanels_[i]->setObjectName(QString("sbarPanel%1").arg(i + 1));
    sbarPanels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // As wide as the widest text it shows, whatever shows beside it.
    sbarPanels_[i]->setText(kWidestPanelTexts[i]);
    sbarPanels_[i]->setFixedWidth(sbarPanels_[i]->sizeHint().width());
    sbarPanels_[i]->setText(QString::fromStdString(texts[i]));
    sbar_->addWidget(sbarPanels_[i]);
  }
  lblLost_ = new QLabel(sbar_);
  lblLost_->setObjectName("sbarPanel3");
  lblLost_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QPalette red = lblLost_->palette();
  red.setColor(QPalette::WindowText, WarningRed(red));
  lblLost_->setPalette(red);
  sbar_->addWidget(lblLost_);
  lblLost_->hide();
  lblNotice_ = new StatusPanel(sbar_);
  lblNotice_->setObjectName("sbarNotice");
  lblNotice_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  sbar_->addWidget(lblNotice_);
  lblNotice_->hide();
  // The take's text has the rest of the bar.
  lblTake_ = new StatusPanel(sbar_);
  lblTake_->setObjectName("sbarTake");
  lblTake_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  sbar_->addWidget(lblTake_, 1);
  lblTake_->hide();
}

void Form1::Form_Load() {
  platform::Skin::SkinH_Attach();
  dlgCommon_ = std::make_unique<CCommonDialogs>(services_.fileDialog, services_.chooser,
                                                services_.messageBox, services_.files,
                                                services_.musicFolder);
  dlgCommon_->Init(this);
  // The smoothers are prepared as the display is made.
  display_ = std::make_unique<LiveDisplay>(*picFreq_, *picAmpl_, *picVUL_, *picVUR_);
  engine_ = std::move(services_.engine);
  RecordingController& recording = engine_->Recording();
  recording.OnMayReplace([this](const std::string& fileName) { return MayReplace(fileName); });
  recording.UseFiles(services_.files);
  // The timer's start and stop times are read against it.
  if (services_.clock) recording.UseClock(services_.clock);
  recording.OnMayReplaceParts(
      [this](const std::vector<std::string>& parts) { return MayReplaceParts(parts); });
  // The box is read-only: its name changes only when the save dialog confirmed one.
  connect(txtFile_, &QLineEdit::textChanged, this, [this] { fileConfirmed_ = true; });
  // The window shows the new state before any warning, so a box opened by a stop finds the
  // recording over.
  engine_->Take().OnStateChanged([this](RecordingState state, const std::string& warning) {
    Render(state);
    if (remote_) remote_->StateChanged(state, warning);
    if (!warning.empty()) Warn(warning);
  });
  ApplyRemembered();
  ServeRemote();
  if (services_.stopSignals)
    services_.stopSignals->Watch([this](platform::StopSignals::Kind kind) {
      if (kind == platform::StopSignals::Kind::Mark)
        engine_->Recording().AddMarker();
      else
        QuitOnRequest();
    });
  QCoreApplication::instance()->installEventFilter(this);
  FollowListening();
}

// A call does what the Start/Stop key does, questions and warnings included; the service has
// checked that the take is in the state the call needs.
void Form1::ServeRemote() {
  if (!services_.remote) return;
  RemoteActions actions;
  actions.start = [this] { mnuStartStop_->trigger(); };
  actions.stop = [this] { mnuStartStop_->trigger(); };
  actions.addMarker = [this](const std::string& text) {
    return engine_->Recording().AddMarker(text) ? std::string() : std::string("no take runs");
  };
  actions.markers = [this] {
    return static_cast<std::int64_t>(engine_->Recording().Markers().MarkerCount());
  };
  actions.showWindow = [this] { ShowWindow(); };
  remote_ = std::make_unique<RemoteRecorder>(*services_.remote, *engine_, std::move(actions));
  // Without a bus, or beside a window that holds the name, the window works as before.
  const std::string refusal = remote_->Serve(Recorder1::kBusName);
  if (!refusal.empty() && services_.eventLog)
    services_.eventLog->LogError("Remote control not served: " + refusal);
}

void Form1::ShowWindow() {
  showNormal();
  raise();
  activateWindow();
}

// Its entries are the window's own: Stop is the Start/Stop key's, taken only while recording.
void Form1::ShowStatusIcon() {
  if (!services_.statusIcon) return;
  const auto stop = [this] {
    if (engine_->Recording().State() == RecordingState::Recording) mnuStartStop_->trigger();
  };
  const auto marker = [this] { engine_->Recording().AddMarker(); };
  services_.statusIcon->Show(
      StatusIconText(),
      {{"Stop", stop}, {"Add marker", marker}, {"Show window", [this] { ShowWindow(); }}});
}

std::string Form1::StatusIconText() {
  const RecordingController& recording = engine_->Recording();
  if (recording.CurrentPhase() != RecordingController::Phase::Writing)
    return "Waiting to record - " + std::string(kTitle);
  return "Recording " + FormatTime(recording.lngRecordedMs()) + " - " + kTitle;
}

void Form1::ApplyRemembered() {
  remembered_ = services_.settings->Load();
  settingsNotice_ = services_.settings->Notice();
  ShowNotice("");
  UpdateNextTake();
  cboSamplerate_->setEditText(QString::number(remembered_.rate));
  channels_ = remembered_.channels;
  // Its handler ignores this: blnLoaded is still false.
  chkStereo_->setChecked(channels_.count > 1);
  RestoreFormat();
  RestoreFileType();
  blnLoaded_ = true;
  UpdateFormatText();
  FillDeviceList();
  RestoreInput();
  // The label agrees with the slider from the start, also where no line gave it a volume.
  ShowVolumePercent();
  remembered_.effects.ApplyTo(engine_->Effects());
  for (std::size_t k = 0; k < chkFX_.size(); ++k)
    chkFX_[k]->setChecked((remembered_.effects.used & (std::int32_t{1} << k)) != 0);
  FollowFormat(remembered_.rate, ChosenChannels());
  ShowChannels();
  ShowTakeStatus();
  if (const auto& at = remembered_.windowPosition) {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
      screens.push_back(screen->availableGeometry());
    // The window manager's frame is not known before the window is shown: room is kept for a
    // title bar as high as the style's own.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    move(WindowPlace::OnScreens(QRect(QPoint(at->first, at->second), size() + QSize(0, titleBar)),
                                screens));
  }
}

// Each type's setting as it was left; takes without a chosen name get the type chosen last,
// whose format the box then shows and whose chooser the format button opens.
void Form1::RestoreFileType() {
  FileTypeEncoder& encoder = engine_->FileTypes();
  if (SoundFileEncoder* sound = encoder.Sound())
    for (const auto& [extension, setting] : remembered_.codecSettings)
      if (const auto type = FileType::OfName("." + extension); type && type->sound)
        sound->SetSettingOf(*type->sound, setting);
  if (SoundFileEncoder* sound = encoder.Sound())
    for (const auto& [extension, bits] : remembered_.codecBits)
      if (const auto type = FileType::OfName("." + extension); type && type->sound)
        sound->SetBitsOf(*type->sound, bits);
  if (const auto type = FileType::OfName("." + remembered_.fileType)) encoder.ChooseType(*type);
}

// The encoder starts with 16-bit PCM at 44100 Hz in stereo; another rate or mono remembered
// without a chosen format gets PCM of its own.
void Form1::RestoreFormat() {
  OutputChoice& output = engine_->Output();
  if (!remembered_.format.empty())
    output.SetFormat(remembered_.format.data(),
                     static_cast<std::int32_t>(remembered_.format.size()), remembered_.formatId,
                     remembered_.formatTag);
  else if (remembered_.rate != 44100 || remembered_.channels.count != 2)
    output.SetPCMFormat(remembered_.rate, ChosenChannels(), "", "");
}

// The remembered device by its name and kind; when it is gone, the default device, and the
// status bar says which one was missing. With none remembered, the list's first entry, the
// system's default, and its line: the first Start records. It stays unremembered, so the window
// follows the system's default until the user chooses a device.
void Form1::RestoreInput() {
  if (cboDev_->count() == 0) return;
  if (remembered_.deviceName.empty()) {
    cboDev_->setCurrentIndex(0);
    cboDev_Click(0);
    return;
  }
  InputChoice& input = engine_->Input();
  int found = -1;
  for (int i = 0; i < cboDev_->count() && found < 0; ++i)
    if (remembered_.IsDevice(input.DeviceName(i), input.DeviceIdentity(i))) found = i;
  if (found < 0)
    ShowNotice("Device missing: " + remembered_.deviceName + "; the default device is used");
  const int index = std::max(found, 0);
  cboDev_->setCurrentIndex(index);
  cboDev_Click(index);
  if (found >= 0) RestoreLine();
}

void Form1::RestoreLine() {
  const int line = cboRecLine_->findText(QString::fromStdString(remembered_.line));
  if (remembered_.line.empty() || line < 0 || line == cboRecLine_->currentIndex()) return;
  cboRecLine_->setCurrentIndex(line);
  cboRecLine_Click(line);
}

void Form1::RememberDevice(int index) {
  InputChoice& input = engine_->Input();
  if (input.SelectedDevice() != index) return;
  ShowNotice("");
  remembered_.deviceName = input.DeviceName(index);
  remembered_.deviceKind = Remembered::KindOf(input.DeviceIdentity(index));
  remembered_.line = cboRecLine_->currentText().toStdString();
  Remember();
}

void Form1::RememberOutput() {
  if (const auto rate = ParseSampleRate(cboSamplerate_->currentText().toStdString()))
    remembered_.rate = *rate;
  remembered_.channels = channels_;
  const OutputChoice& output = engine_->Output();
  remembered_.format = output.FormatRecord();
  remembered_.formatId = output.FormatID();
  remembered_.formatTag = output.FormatTag();
  if (SoundFileEncoder* sound = engine_->FileTypes().Sound())
    for (const FileType& type : engine_->FileTypes().Types())
      if (type.sound) {
        remembered_.codecSettings[type.extension] = sound->SettingOf(*type.sound);
        if (!type.depth.bits.empty())
          remembered_.codecBits[type.extension] = sound->BitsOf(*type.sound);
      }
  Remember();
}

void Form1::RememberEffects() {
  remembered_.effects = RememberedEffects::FromChain(engine_->Effects());
  Remember();
}

// A choice changed is about the next take: the last one's text has had its time.
void Form1::Remember() {
  savedTake_.clear();
  services_.settings->Save(remembered_);
}

std::string Form1::RecordingsFolder() const {
  return remembered_.folder.empty() ? services_.musicFolder : remembered_.folder;
}

std::string Form1::NextTakeName() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TakeName::Make(*services_.files, RecordingsFolder(), local, remembered_.fileType);
}

void Form1::OpenRecordingsFolder() {
  if (!services_.shell->OpenFolder(RecordingsFolder())) Warn(kCouldNotOpenFolder);
}

void Form1::ShowTakes() {
  if (takesWindow_ == nullptr) {
    TakesServices services = services_.takes;
    services.recordingsFolder = [this] { return RecordingsFolder(); };
    services.recordingFile = [this] {
      const RecordingController& recording = engine_->Recording();
      return recording.State() == RecordingState::Idle ? std::string() : recording.PartFile();
    };
    takesWindow_ = std::make_unique<TakesWindow>(std::move(services));
  }
  takesWindow_->show();
  takesWindow_->raise();
  takesWindow_->activateWindow();
}

void Form1::ShowAbout() {
  std::string text = std::string(kTitle) + " " + CORBELLE_VERSION +
                     "\nA sound recorder for the desktop.\n\nLibraries:\nQt " + qVersion();
  for (const std::string& library : services_.libraries)
    text += "\n" + library;
  services_.messageBox->Show(text, std::string("About ") + kTitle,
                             platform::MessageBox::kOk | platform::MessageBox::kIconInformation);
}

// What the dialog holds is used from the next Start, in this run and the next ones; a take
// running keeps its own.
void Form1::ShowRecordingOptions() {
  const auto now = std::chrono::system_clock::to_time_t(services_.clock->Now());
  RecordingOptionsDialog dialog(remembered_.options, QDateTime::fromSecsSinceEpoch(now).time(),
                                this);
  if (dialog.exec() != QDialog::Accepted) return;
  remembered_.options = dialog.Options();
  Remember();
  UpdateNextTake();
  FollowListening();
  ShowTakeStatus();
}

// The settings' notice stays for the run, beside the device's.
void Form1::ShowNotice(const std::string& text) {
  std::string shown = settingsNotice_;
  if (!shown.empty() && !text.empty()) shown += "; ";
  shown += text;
  lblNotice_->SetFullText(QString::fromStdString(shown));
  lblNotice_->setVisible(!shown.empty());
}

// The display ticks from the moment the window is first shown.
void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!tmrVis_->isActive()) tmrVis_->start();
}

void Form1::cmdDo_Click() {
  if (engine_->Recording().State() == RecordingState::Recording)
    engine_->Take().Stop();
  else {
    savedTake_.clear();
    const TakeChoice choice = ChosenTake();
    takeInputs_ = {choice.also, choice.mix};
    engine_->Take().Start(choice);
    takeName_.clear();
  }
}

// The controls as the next take's choice. No file chosen, or the last take's made name: a new
// take in the recordings folder.
TakeChoice Form1::ChosenTake() {
  TakeChoice choice = ControlsChoice();
  takeName_ = choice.file.empty() || autoNamed_ ? NextTakeName() : std::string();
  if (!takeName_.empty()) choice.file = takeName_;
  return choice;
}

TakeChoice Form1::ControlsChoice() const {
  TakeChoice choice;
  choice.file = txtFile_->text().toStdString();
  if (cboDev_->currentIndex() != -1) choice.device = cboDev_->currentIndex();
  // A text that is no rate is refused by the Start, after the file and the device.
  choice.rate = ParseSampleRate(cboSamplerate_->currentText().toStdString());
  choice.channels = ChosenChannels();
  choice.pick = channels_.pick;
  choice.also = remembered_.inputs.also;
  choice.mix = remembered_.inputs.mix;
  // The chosen format at the count of the inputs' channels, found only at the Start.
  choice.formatFollowsCapture = remembered_.inputs.Separate();
  // A remembered start time is the next coming of that time of day, as within a run.
  if (services_.clock) choice.options = remembered_.options.Plan().At(services_.clock->Now());
  return choice;
}

// Starting and Stopping look like the state they leave: nothing a user sees changes until the
// start or the stop is over.
void Form1::Render(RecordingState state) {
  switch (state) {
  case RecordingState::Idle:
    if (stoppedOnce_) cmdDo_->setText("Start recording");
    mnuAddMarker_->setEnabled(false);
    EnableFrames(true);
    // A take that ended says what it saved, and its levels no longer show as if it went on.
    if (std::exchange(takeEnding_, false)) {
      savedTake_ = SavedTakeStatus(engine_->Recording());
      display_->ClearLevels();
    }
    SetStatusTexts(LiveDisplay::IdleTexts());
    setWindowTitle(kTitle);
    // The format followed the inputs' channels for the take; the next take has the window's.
    if (std::exchange(takeInputs_, {}).Separate())
      if (const auto rate = ParseSampleRate(cboSamplerate_->currentText().toStdString()))
        ShowFormatFor(*rate);
    FollowListeningLater();
    if (services_.statusIcon) services_.statusIcon->Hide();
    return;
  case RecordingState::Starting:
    return;
  case RecordingState::Recording:
    if (!takeName_.empty()) {
      txtFile_->setText(QString::fromStdString(takeName_));
      autoNamed_ = true;
    }
    // A format of the inputs' channels is the take's, not the window's choice.
    if (!takeInputs_.Separate()) RememberOutput();
    fileConfirmed_ = false; // the file now holds this take
    cmdDo_->setText("Stop recording");
    mnuAddMarker_->setEnabled(true);
    EnableFrames(false);
    ShowLost();
    setWindowTitle(QString::fromStdString(RecordingTitle()));
    ShowStatusIcon();
    return;
  case RecordingState::Stopping:
    stoppedOnce_ = true;
    takeEnding_ = true;
    return;
  }
}

void Form1::EnableFrames(bool enabled) {
  frmOut_->setEnabled(enabled);
  frmInp_->setEnabled(enabled);
  mnuChooseFile_->setEnabled(enabled);
  mnuChannels_->setEnabled(enabled);
}

// One scan, then the list in the recorder's order; the chosen device stays chosen wherever the
// new list puts it, and a chosen device that went away leaves nothing chosen.
void Form1::FillDeviceList() {
  InputChoice& recorder = engine_->Input();
  const int chosen = cboDev_->currentIndex();
  const std::string identity = chosen >= 0 ? recorder.DeviceIdentity(chosen) : std::string();
  recorder.RefreshDevices();
  cboDev_->clear();
  int keep = -1;
  const std::int32_t count = recorder.DeviceCount();
  for (std::int32_t i = 0; i < count; ++i) {
    cboDev_->addItem(QString::fromStdString(recorder.DeviceName(i)));
    if (!identity.empty() && recorder.DeviceIdentity(i) == identity) keep = i;
  }
  cboDev_->setCurrentIndex(keep);
  if (chosen >= 0 && keep < 0) cboRecLine_->clear();
}

void Form1::cboDev_Click(int index) {
  cboRecLine_->clear();
  if (engine_->Input().SelectDevice(index))
    FillLineList();
  else
    Warn(kCouldNotSelectDevice);
  // Another device names its channels its own way.
  ShowChannels();
  FollowListening();
}

void Form1::FillLineList() {
  InputChoice& recorder = engine_->Input();
  cboRecLine_->clear();
  const std::vector<std::string> lines = InputLists(recorder).Lines();
  const auto count = static_cast<std::int32_t>(lines.size());
  for (const std::string& line : lines)
    cboRecLine_->addItem(QString::fromStdString(line));
  // A selection outside the list selects nothing, as none at all does.
  const std::int32_t selected = recorder.SelectedMixerLine();
  if (selected < 0 || selected >= count) return;
  cboRecLine_->setCurrentIndex(selected);
  cboRecLine_Click(selected);
}

void Form1::cboRecLine_Click(int index) {
  InputChoice& recorder = engine_->Input();
  if (!recorder.SelectMixerLine(index)) Warn(kCouldNotSelectLine);
  {
    // Choosing writes nothing: a volume beyond the slider's end (a server's boost) shows at the
    // end and stays, as does a balance, until the user moves the slider.
    const QSignalBlocker quiet(sldVol_);
    sldVol_->setValue(recorder.MixerLineVolume());
  }
  ShowVolumePercent();
}

void Form1::sldVol_Change() {
  engine_->Input().SetMixerLineVolume(sldVol_->value());
  ShowVolumePercent();
}

void Form1::ShowVolumePercent() {
  lblVolPer_->setText(QString::fromStdString(VolumePercent(sldVol_->value(), sldVol_->maximum())));
}

// The dialog opens in the recordings folder and lists the file types, the one chosen last
// selected; the name's extension decides the type, and a name without a known one gets the
// selected type's.
void Form1::cmdBrowse_Click() {
  auto& encoder = engine_->FileTypes();
  const auto types = encoder.Types();
  std::string filter;
  // Appended piece by piece: GCC 12 at -O3 takes "|" + text for an overflowing copy.
  for (const auto& type : types) {
    if (!filter.empty()) filter += '|';
    filter += type.Filter();
  }
  dlgCommon_->SetFileName("");
  // Where the takes go; never the program's own folder, which root may write to.
  dlgCommon_->SetPath(RecordingsFolder());
  dlgCommon_->SetFilter(filter);
  dlgCommon_->SetFilterIndex(static_cast<std::size_t>(
      std::find(types.begin(), types.end(), encoder.ChosenType()) - types.begin()));
  dlgCommon_->ShowSave();
  const std::string chosen = dlgCommon_->FileName();
  if (chosen.empty()) return;
  // An extension of a type this encoder does not write (a WAV-only build) is part of the name.
  auto named = FileType::OfName(chosen);
  if (named && std::find(types.begin(), types.end(), *named) == types.end()) named.reset();
  const FileType type =
      named.value_or(types.at(std::min(dlgCommon_->FilterIndex(), types.size() - 1)));
  encoder.ChooseType(type);
  UpdateFormatText();
  if (named) {
    TakeFileName(QString::fromStdString(chosen));
    return;
  }
  const std::string withExtension = chosen + "." + type.extension;
  // The dialog asked about the name it returned; the name written is this one.
  if (dlgCommon_->ConfirmReplace(withExtension))
    TakeFileName(QString::fromStdString(withExtension));
}

// Choosing the same name again confirms it again, though the box's text does not change.
void Form1::TakeFileName(const QString& name) {
  txtFile_->setText(name);
  fileConfirmed_ = true;
  autoNamed_ = false;
  // Takes without a chosen name follow into the chosen file's folder, with its type.
  const QFileInfo chosen(name);
  remembered_.folder = chosen.absolutePath().toStdString();
  remembered_.fileType = chosen.suffix().toLower().toStdString();
  Remember();
}

void Form1::chkFX_Click(std::size_t k) {
  engine_->SwitchEffects(std::int32_t{1} << k, chkFX_[k]->isChecked());
  RememberEffects();
}

// The settings window edits the chain in place and keeps the event loop running while it is open,
// so captured blocks go on being processed, written and drawn, each with the values of its moment.
// Each change is written while it is open (a crash then loses no slider moved), a drag at most
// once a second; what is left is written when it closes.
void Form1::cmdFXOpts_Click() {
  frmFXOpts form;
  CoalescedWrite write([this] { RememberEffects(); }, kEffectsWriteMs);
  connect(&form, &frmFXOpts::Changed, &write, [&write] { write.Request(); });
  form.ShowEx(engine_->Effects(), this);
  write.Flush();
}

void Form1::cmdSelFmt_Click() {
  if (const auto rate = ChosenRate()) ChooseFormat(*rate);
  RememberOutput();
}

// A rate that is no rate would reach the chooser and the chain; it is refused before either.
std::optional<std::int32_t> Form1::ChosenRate() {
  const auto rate = ParseSampleRate(cboSamplerate_->currentText().toStdString());
  if (!rate) Warn(kInvalidSampleRate);
  return rate;
}

std::int16_t Form1::ChosenChannels() const { return channels_.count; }

void Form1::ChooseFormat(std::int32_t rate) {
  // A cancel keeps the format chosen before, which then follows the rate and channels.
  engine_->Output().SelectFormat(rate, ChosenChannels(), reinterpret_cast<std::uintptr_t>(window()),
                                 kFormatTitle);
  ShowFormatFor(rate);
}

// A cancelled chooser must not leave a format made for the old rate or channels: the format
// follows them, or the box says that it cannot, before Start does.
void Form1::ShowFormatFor(std::int32_t rate) {
  const std::string misfit = engine_->Output().FollowCapture(rate, ChosenChannels());
  UpdateFormatText();
  if (!misfit.empty())
    txtWAVFmt_->setText(txtWAVFmt_->text() + ": " + QString::fromStdString(misfit));
}

void Form1::cboSamplerate_Click() {
  if (!blnLoaded_) return;
  const auto rate = ChosenRate();
  if (!rate) return;
  ChooseFormat(*rate);
  FollowFormat(*rate, ChosenChannels());
  RememberOutput();
  FollowListening();
}

// A click always changes the box: to mono, or to stereo (from the channel picked for mono on).
void Form1::chkStereo_Click() {
  if (!blnLoaded_) return;
  channels_ = channels_.WithCount(chkStereo_->isChecked() ? 2 : 1, engine_->Input().ChannelNames());
  FollowChannels(true);
}

void Form1::ChooseChannels() {
  ChannelsDialog dialog(channels_, engine_->Input().ChannelNames(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const RememberedChannels chosen = dialog.Channels();
  const bool countChanged = chosen.count != channels_.count;
  channels_ = chosen;
  {
    const QSignalBlocker quiet(chkStereo_);
    chkStereo_->setChecked(channels_.count > 1);
  }
  FollowChannels(countChanged);
}

void Form1::FollowChannels(bool countChanged) {
  if (countChanged) {
    if (const auto rate = ChosenRate()) ChooseFormat(*rate);
    // The channel count is right whatever the rate box holds, so the chain follows it anyway.
    FollowFormat(std::nullopt, ChosenChannels());
  }
  ShowChannels();
  RememberOutput();
  FollowListening();
}

void Form1::ChooseInputs() {
  const bool running = engine_->Recording().IsRecording();
  const InputsDialog::First first{cboDev_->currentIndex(), cboDev_->currentText().toStdString(),
                                  cboRecLine_->currentText().toStdString(),
                                  lblVolPer_->text().toStdString()};
  InputsDialog dialog(running ? takeInputs_ : remembered_.inputs, first, *engine_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  remembered_.inputs = dialog.Inputs();
  if (running) takeInputs_ = remembered_.inputs;
  Remember();
  FollowListening();
}

std::vector<std::string> Form1::TakeChannelNames() const {
  return channels_.Names(engine_->Input().ChannelNames());
}

// Past two channels the stereo box says how many, and its tooltip and the bars' which.
void Form1::ShowChannels() {
  const std::vector<std::string> names = TakeChannelNames();
  display_->ShowChannels(ChannelBars(names));
  const ChannelBars& bars = display_->Bars();
  picVUL_->setToolTip(
      QString::fromStdString("Left bar: " + bars.Describe(ChannelBars::Side::Left)));
  picVUR_->setToolTip(
      QString::fromStdString("Right bar: " + bars.Describe(ChannelBars::Side::Right)));
  chkStereo_->setText(channels_.count > 2 ? QString("%1 channels").arg(channels_.count)
                                          : QString("stereo"));
  chkStereo_->setToolTip(QString::fromStdString(FormatChannels(names)));
}

std::string Form1::RecordingTitle() const {
  if (channels_.count <= 2) return kRecordingTitle;
  return "Recording " + FormatChannels(TakeChannelNames()) + " - " + kTitle;
}

void Form1::FollowFormat(std::optional<std::int32_t> rate, std::int16_t channels) {
  const std::string refusal = engine_->Recording().FollowFormat(rate, channels);
  if (!refusal.empty()) Warn(refusal);
}

void Form1::UpdateFormatText() {
  txtWAVFmt_->setText(QString::fromStdString(engine_->Output().FormatText()));
}

void Form1::tmrVis_Timer() {
  if (remote_) remote_->Refresh();
  if (services_.statusIcon && engine_->Recording().IsRecording())
    services_.statusIcon->SetToolTip(StatusIconText());
  // Listening, the input is drawn as a take's, of no size or length yet.
  const RecordingController& recording = engine_->Recording();
  const bool recordingNow = recording.IsRecording();
  SetStatusTexts(display_->Tick({recording.DisplaySamples(), recording.ChannelPeaks()},
                                recordingNow ? recording.lngRecordedMs() : 0,
                                recordingNow || recording.IsListening(),
                                recordingNow ? recording.TakeBytes() : 0));
}

void Form1::SetStatusTexts(const LiveDisplay::StatusTexts& texts) {
  sbarPanels_[0]->setText(QString::fromStdString(texts.fileSize));
  sbarPanels_[1]->setText(QString::fromStdString(texts.length));
  ShowTakeStatus();
  ShowLost();
}

// The text depends on the options alone: the times in it are times of day.
void Form1::UpdateNextTake() {
  nextTake_ = NextTakeStatus(remembered_.options.Plan().At(services_.clock->Now()));
}

void Form1::FollowListening() {
  RecordingController& recording = engine_->Recording();
  if (!blnLoaded_ || recording.State() != RecordingState::Idle) return;
  const auto& keep = remembered_.options.keepBefore;
  listening_.clear();
  if (!keep.on || cboDev_->currentIndex() == -1) {
    recording.StopListening();
    return;
  }
  const TakeChoice choice = ControlsChoice();
  const std::string seconds = QString::number(keep.value).toStdString();
  if (recording.Listen(choice, keep.value)) {
    listening_ = "Listening: the last " + seconds + " s are kept for Start";
    return;
  }
  // Without a rate the device was never asked, and its last failure is no answer.
  const std::string why = choice.rate ? recording.ListenFailure() : std::string();
  listening_ = why.empty() ? "Not listening" : "Not listening: " + why;
}

// A take's stop closes the device in the engine's own handler; listening again waits for it.
void Form1::FollowListeningLater() {
  QMetaObject::invokeMethod(
      this, [this] { FollowListening(); }, Qt::QueuedConnection);
}

// Idle, what the last take saved until the next Start or change; then the options the next
// Start uses, so a remembered start time or limit is no surprise.
void Form1::ShowTakeStatus() {
  const RecordingController& recording = engine_->Recording();
  std::string take = TakeStatus(recording);
  // The names are asked of the devices: only of a take that has several.
  if (recording.IsRecording() && !takeInputs_.also.empty())
    if (const std::string inputs = FormatInputs(engine_->InputNames()); !inputs.empty())
      take = take.empty() ? inputs : inputs + "; " + take;
  if (!recording.IsRecording()) {
    take = savedTake_.empty() ? nextTake_ : savedTake_;
    if (!listening_.empty()) take = take.empty() ? listening_ : listening_ + "; " + take;
  }
  lblTake_->SetFullText(QString::fromStdString(take));
  lblTake_->setVisible(!take.empty());
}

// Once the take has marked its dropouts, they are what the panel counts.
void Form1::ShowLost() {
  const RecordingController& recording = engine_->Recording();
  const TakeMarkers& markers = recording.Markers();
  const std::string text =
      markers.DropoutCount() > 0
          ? FormatDropouts(markers.DropoutCount(), markers.FramesLost(), recording.LostRate())
          : FormatLost(engine_->Input().FramesLost(), recording.LostRate());
  lblLost_->setText(QString::fromStdString(text));
  lblLost_->setVisible(!text.empty());
}

// A Start after a Stop would otherwise overwrite the take just recorded without a word.
bool Form1::MayReplace(const std::string& fileName) {
  if (fileConfirmed_ || !services_.files->Exists(fileName) || services_.files->IsFolder(fileName))
    return true;
  return services_.messageBox->Show(
             fileName + " already exists. Do you want to replace it?", kTitle,
             platform::MessageBox::kYesNo | platform::MessageBox::kIconExclamation) ==
         platform::MessageBox::kAnswerYes;
}

// A split take's parts would otherwise stand among an earlier take's of the same name, or
// replace only some of them.
bool Form1::MayReplaceParts(const std::vector<std::string>& parts) {
  const std::string question =
      DescribeParts(parts) + ". Do you want to replace " + (parts.size() == 1 ? "it?" : "them?");
  return services_.messageBox->Show(question, kTitle,
                                    platform::MessageBox::kYesNo |
                                        platform::MessageBox::kIconExclamation) ==
         platform::MessageBox::kAnswerYes;
}

void Form1::Warn(const std::string& text) {
  if (quitRequested_ && services_.eventLog) {
    services_.eventLog->LogError("Quitting: " + text);
    return;
  }
  services_.messageBox->Show(text, kTitle, platform::MessageBox::kWarning);
}

// Whatever holds the event loop (a dialog, a box), the close stops the take, and the quit that
// follows ends every loop.
void Form1::QuitOnRequest() {
  quitRequested_ = true;
  close();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
    quitRequested_ = true;
  return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  remembered_.windowPosition = {pos().x(), pos().y()};
  Remember();
  if (engine_->Recording().State() == RecordingState::Recording) engine_->Take().Stop();
  engine_->Recording().StopListening();
  const std::string question = "Visit " + services_.siteName + " for more freeware?";
  if (!quitRequested_ &&
      services_.messageBox->Show(question, "Visit", platform::MessageBox::kOkCancel) ==
          platform::MessageBox::kAnswerOk)
    services_.shell->Open(services_.siteUrl);
  event->accept();
  if (services_.quit) services_.quit();
}

} // namespace corbelle
