// What the main window remembers from one run to the next, the takes it names itself, its menu
// bar and keys, and what a screen reader and the Tab key find. A second run is a second window
// built on the same remembered settings.
#include "MainWindowFixture.h"

#include "app/StatusPanel.h"

#include "platform/audio/mixer/Mixer.h"
#include "support/LocalTime.h"
#include "support/WhileModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace corbelle::testing {
namespace {

// A fixture whose window can be ended and built again on the same settings_ and fakes, with
// helpers that work the controls as a user would. Input 1 has three sources, so that a remembered
// line can be told from the first one.
class Remembering : public MainWindowFixture {
protected:
  void BeforeTheWindow() override {
    auto& card = mixer_->Topology(1);
    card.AddSource("Microphone", platform::Mixer::kSrcMicrophone);
    card.AddSource("Line In", platform::Mixer::kSrcLine);
    card.AddSource("CD Audio", platform::Mixer::kSrcCompactDisc);
  }

  // The program ends and starts again with what it remembered.
  void NextRun() {
    // The old window must be gone before the new one is built. Assigning the new one straight away
    // would construct it first, and two windows would share the settings for a moment.
    form_.reset();
    form_ = std::make_unique<Form1>(MakeServices());
  }
  // As the user picks an entry: the list shows it, then raises its click.
  void Pick(const char* list, int index) {
    auto* box = Control<QComboBox>(list);
    box->setCurrentIndex(index);
    // Qt emits activated only for a user's own choice, not for setCurrentIndex, so the test has to
    // raise it itself.
    emit box->activated(index);
  }
  QString Text(const char* name) { return Control<QLineEdit>(name)->text(); }
  void ClickDo() { Control<QPushButton>("cmdDo")->click(); }
  bool Recording() { return form_->Engine().Recording().IsRecording(); }
  QAction* Entry(const char* name) {
    auto* action = form_->findChild<QAction*>(name);
    // ADD_FAILURE notes the failure and goes on, so the null still reaches the caller.
    if (action == nullptr) ADD_FAILURE() << "no menu entry " << name;
    return action;
  }
  // The takes in a folder, by name.
  static std::vector<std::string> Takes(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".wav") names.push_back(entry.path().filename());
    // A directory is listed in no fixed order; sorting makes the result repeatable. Folders below
    // this one are not searched.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Remembering, WhatTheFirstRunChoseTheSecondHasAndOnlyStartIsNeeded) {
  Pick("cboDev", 1);
  Pick("cboRecLine", 2);
  // The answer is set before chkStereo's click, and cmdSelFmt is never clicked here. The second
  // run must show its two texts joined, as "PCM - 44.1 kHz 16 Bit Mono".
  formatChooser_->AnswerWith({"PCM", "44.1 kHz 16 Bit Mono", WaveFormat::MakePcm(44100, 1, 16)});
  Control<QCheckBox>("chkStereo")->click();
  // Set on the chain itself, not through a control, so the second run shows that the chain's own
  // values are remembered. -6.5 has an exact float form, which lets the later check compare for
  // equality.
  form_->Engine().Effects().SetEchoLength(250);
  form_->Engine().Effects().SetEqualizerBandGainDB(3, -6.5f);
  Control<QCheckBox>("chkFX0")->click();
  Control<QCheckBox>("chkFX3")->click();

  NextRun();
  EXPECT_EQ(Control<QComboBox>("cboDev")->currentText(), "Second Input");
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), 1);
  EXPECT_EQ(Control<QComboBox>("cboRecLine")->currentText(), "CD Audio");
  EXPECT_FALSE(Control<QCheckBox>("chkStereo")->isChecked());
  EXPECT_EQ(Text("txtWAVFmt"), "PCM - 44.1 kHz 16 Bit Mono");
  EXPECT_TRUE(Control<QCheckBox>("chkFX0")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>("chkFX1")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("chkFX3")->isChecked());
  const clsDSP& chain = form_->Engine().Effects();
  // Boxes 0 and 3 stand for these two bits. Comparing the whole mask also shows that no other
  // effect came on.
  EXPECT_EQ(chain.EffectsUsed(), clsDSP::EffectEcho | clsDSP::EffectEqualizer);
  EXPECT_EQ(chain.EchoLength(), 250);
  EXPECT_EQ(chain.EqualizerBandGainDB(3), -6.5f);
  EXPECT_EQ(chain.Channels(), 1);
  // Values that cannot be used leave lines in this log, as the test with damaged values shows, so
  // an empty log means that all were accepted.
  EXPECT_TRUE(eventLog_->Lines().empty());

  // Neither a device nor a file has been picked in this run: both must come from what was
  // remembered.
  ClickDo();
  ASSERT_TRUE(Recording()) << "a warning: " << (boxes_->Log().empty() ? "" : boxes_->Log()[0].text);
  Deliver(2, Ramp(5120, -100));
  ClickDo();
  const auto takes = Takes(dir_.Path());
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(takes[0], std::regex(R"(Recording \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.wav)")))
      << takes[0];
  EXPECT_EQ(Text("txtFile").toStdString(), In(takes[0]));
  // The 46-byte header and two blocks of 5120 two-byte samples, 20526 bytes in all.
  EXPECT_EQ(ReadFile(In(takes[0])).size(), 46u + 2u * 10240u);
}

// Each Start without a chosen name makes a new take; a chosen file's folder is where the next
// run's takes go.
TEST_F(Remembering, TakesWithoutAChosenNameNeverReplaceOneAnother) {
  Pick("cboDev", 0);
  for (int take = 0; take < 2; ++take) {
    ClickDo();
    ASSERT_TRUE(Recording());
    Deliver(1, Ramp(5120));
    ClickDo();
  }
  EXPECT_EQ(Takes(dir_.Path()).size(), 2u);
  EXPECT_TRUE(boxes_->Log().empty()) << "no question about replacing";

  std::filesystem::create_directory(In("Takes"));
  fileDialog_->QueueName(In("Takes/interview"));
  Control<QPushButton>("cmdBrowse")->click();
  EXPECT_EQ(settings_->Synced().at("Output/Folder"), In("Takes"));
  NextRun();
  EXPECT_EQ(Text("txtFile"), "");
  ClickDo();
  ASSERT_TRUE(Recording());
  Deliver(1, Ramp(5120));
  ClickDo();
  EXPECT_EQ(Takes(In("Takes")).size(), 1u);
}

// The save dialog opens where the takes go and on the type chosen last: in this run and in the
// next, which has only the settings to go by.
TEST_F(Remembering, TheSaveDialogOpensInTheRecordingsFolderOnTheTypeChosenLast) {
  const auto browse = [this] {
    Control<QPushButton>("cmdBrowse")->click();
    return fileDialog_->Requests().back();
  };
  EXPECT_EQ(browse().initialDir, dir_.Path() + "/") << "the music folder at first";
  std::filesystem::create_directory(In("Takes"));
  fileDialog_->QueueAnswer(
      platform::FileDialog::Answer{In("Takes/interview.flac"), "interview.flac", 0});
  browse();
  EXPECT_EQ(browse().initialDir, In("Takes") + "/");

  NextRun();
  const auto request = browse();
  EXPECT_EQ(request.initialDir, In("Takes") + "/");
  EXPECT_EQ(request.filterIndex, 1u) << "FLAC";
  EXPECT_EQ(Text("txtWAVFmt"), "FLAC - 44.1 kHz 16 Bit Stereo");
}

// Each type keeps its setting, in this run and the next; the format button opens the chooser of
// the type the next take is written as, also with no file chosen.
TEST_F(Remembering, EachTypesSettingIsRememberedAndTheFormatButtonOpensTheNextTakesChooser) {
  const auto choose = [this](const std::string& file, std::size_t choice, std::size_t beside) {
    fileDialog_->QueueName(In(file));
    Control<QPushButton>("cmdBrowse")->click();
    settingChooser_->AnswerWith(choice, beside);
    Control<QPushButton>("cmdSelFmt")->click();
  };
  choose("song.mp3", 9, 0);   // 160 kbit/s of 32 to 320 at 44.1 kHz
  choose("voice.flac", 0, 1); // level 0 at 24 bits
  EXPECT_EQ(settings_->Synced().at("Output/Mp3BitRate"), "160");
  EXPECT_EQ(settings_->Synced().at("Output/FlacLevel"), "0");
  EXPECT_EQ(settings_->Synced().at("Output/FlacBits"), "24");

  NextRun();
  EXPECT_EQ(Text("txtFile"), "");
  EXPECT_EQ(Text("txtWAVFmt"), "FLAC - 44.1 kHz 24 Bit Stereo");
  Control<QPushButton>("cmdSelFmt")->click(); // a cancel
  const auto& flac = settingChooser_->Requests().back();
  EXPECT_EQ(flac.title, "Select FLAC output format");
  EXPECT_EQ(flac.choices.at(flac.current), "0 (fastest)");
  ASSERT_TRUE(flac.beside);
  EXPECT_EQ(flac.beside->choices.at(flac.beside->current), "24 Bit");
  fileDialog_->QueueName(In("again.mp3"));
  Control<QPushButton>("cmdBrowse")->click();
  EXPECT_EQ(Text("txtWAVFmt"), "MP3 - 160 kbit/s Stereo");

  settings_->SetValue("Output/Mp3BitRate", "4294967456"); // 160 beyond 32 bits
  settings_->SetValue("Output/OpusBitRate", "17");
  NextRun();
  fileDialog_->QueueName(In("again.mp3"));
  Control<QPushButton>("cmdBrowse")->click();
  EXPECT_EQ(Text("txtWAVFmt"), "MP3 - 128 kbit/s Stereo");
  EXPECT_EQ(eventLog_->Lines().size(), 2u);
}

TEST_F(Remembering, AMissingDeviceGivesTheDefaultDeviceAndTheStatusBarSaysWhich) {
  settings_->SetValue("Input/Device", "USB Microphone");
  settings_->SetValue("Input/DeviceKind", "card");
  NextRun();
  EXPECT_EQ(Control<QComboBox>("cboDev")->currentIndex(), 0);
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), 0);
  auto* notice = Control<QLabel>("sbarNotice");
  // The window is not shown in this test, so isVisible() would be false in either case; isHidden()
  // tells the label's own state.
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->text(), "Device missing: USB Microphone; the default device is used");
  EXPECT_EQ(settings_->Value("Input/Device"), "USB Microphone") << "kept for when it is back";

  Pick("cboDev", 1);
  EXPECT_TRUE(notice->isHidden());
  // Falling back left the remembered name alone; a choice by the user replaces it.
  EXPECT_EQ(settings_->Synced().at("Input/Device"), "Second Input");
}

// A place remembered at another scale, or on a larger screen, is moved onto the screen there is.
TEST_F(Remembering, ARememberedPlaceOffTheScreenIsMovedOntoIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  settings_->SetValue("Window/X", std::to_string(screen.right() - 100));
  settings_->SetValue("Window/Y", std::to_string(screen.bottom() - 50));
  NextRun();
  // With room below for a title bar, which the window manager adds once the window shows.
  const int titleBar = form_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form_.get());
  ASSERT_GT(titleBar, 0);
  EXPECT_EQ(form_->pos(),
            QPoint(std::max(screen.left(), screen.right() + 1 - form_->width()),
                   std::max(screen.top(), screen.bottom() + 1 - form_->height() - titleBar)));
  EXPECT_TRUE(eventLog_->Lines().empty());
}

// The settings file was damaged and kept aside by the store: the values read from it are used,
// and the status bar says where the file went for the whole run, beside a missing device.
TEST_F(Remembering, DamagedSettingsAreKeptAsideAndTheStatusBarSaysSo) {
  settings_->SetValue("Input/Device", "USB Microphone");
  settings_->SetValue("Input/DeviceKind", "card");
  settings_->SetValue("Output/Rate", "22050");
  settings_->SetReadProblem("/cfg/corbelle.conf is damaged; it was kept as /cfg/corbelle.conf.bad");
  settings_->SetKeptAs("/cfg/corbelle.conf.bad");
  NextRun();
  EXPECT_EQ(Control<QComboBox>("cboSamplerate")->currentText(), "22050");
  auto* notice = Control<StatusPanel>("sbarNotice");
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->FullText(), "Damaged settings kept as corbelle.conf.bad; Device missing: USB "
                                "Microphone; the default device is used");
  ASSERT_FALSE(eventLog_->Lines().empty());
  EXPECT_NE(eventLog_->Lines()[0].find("kept as /cfg/corbelle.conf.bad"), std::string::npos);
  Pick("cboDev", 1);
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->FullText(), "Damaged settings kept as corbelle.conf.bad");
}

TEST_F(Remembering, DamagedValuesStartWithTheDefaults) {
  // The first is too large for an integer, the second is no text for a switch, and -1 taken as a
  // mask would have every bit set. Each falls back by itself and leaves one line in the log, hence
  // three.
  settings_->SetValue("Output/Rate", "4410000000000000000000");
  settings_->SetValue("Output/Stereo", "\x01\x02");
  settings_->SetValue("Effects/Used", "-1");
  NextRun();
  EXPECT_EQ(Control<QComboBox>("cboSamplerate")->currentText(), "44100");
  EXPECT_TRUE(Control<QCheckBox>("chkStereo")->isChecked());
  EXPECT_EQ(form_->Engine().Effects().EffectsUsed(), 0);
  EXPECT_EQ(eventLog_->Lines().size(), 3u);
}

TEST_F(Remembering, TheMenuEntriesDoWhatTheirNamesSay) {
  const struct {
    const char* entry;
    const char* menu;
    QKeySequence key;
  } entries[] = {
      {"mnuChooseFile", "&File", Qt::CTRL | Qt::Key_S},
      {"mnuOpenFolder", "&File", Qt::CTRL | Qt::Key_O},
      {"mnuQuit", "&File", Qt::CTRL | Qt::Key_Q},
      {"mnuStartStop", "&Record", Qt::CTRL | Qt::Key_R},
      {"mnuAddMarker", "&Record", Qt::Key_M},
      {"mnuRecordingOptions", "&Record", Qt::CTRL | Qt::SHIFT | Qt::Key_R},
      {"mnuChannels", "&Record", QKeySequence()},
      {"mnuFXOpts", "&Effects", Qt::CTRL | Qt::Key_E},
      {"mnuAbout", "&Help", Qt::Key_F1},
  };
  for (const auto& e : entries) {
    QAction* action = Entry(e.entry);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), e.key) << e.entry;
    const auto* menu = qobject_cast<QMenu*>(action->parent());
    ASSERT_NE(menu, nullptr) << e.entry;
    EXPECT_EQ(menu->title(), e.menu) << e.entry;
  }

  Entry("mnuOpenFolder")->trigger();
  EXPECT_EQ(shell_->OpenedFolders(), std::vector<std::string>{dir_.Path()});
  shell_->FailFolders();
  Entry("mnuOpenFolder")->trigger();
  Entry("mnuAbout")->trigger();
  ASSERT_EQ(boxes_->Log().size(), 2u);
  EXPECT_EQ(boxes_->Log()[0].text, "Couldn't open the recordings folder!");
  EXPECT_EQ(boxes_->Log()[1].title, "About Corbelle");
  for (const char* part : {"Corbelle " CORBELLE_VERSION, "\nQt ", "\nlibexample 1.2"})
    EXPECT_NE(boxes_->Log()[1].text.find(part), std::string::npos) << part;

  Pick("cboDev", 0);
  Entry("mnuStartStop")->trigger();
  EXPECT_TRUE(Recording());
  EXPECT_FALSE(Entry("mnuChooseFile")->isEnabled()) << "the file cannot change while recording";
  Entry("mnuStartStop")->trigger();
  EXPECT_FALSE(Recording());
  EXPECT_TRUE(Entry("mnuChooseFile")->isEnabled());
}

// The start and stop key works whichever control has the focus, the volume slider's own keys
// and the rate box's editing included.
TEST_F(Remembering, TheStartStopKeyWorksAnywhereInTheWindow) {
  Pick("cboDev", 0);
  form_->show();
  form_->activateWindow();
  // Focus and shortcuts work only in the active window, and activation comes from the window
  // system some time after the request.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  for (const char* control : {"sldVol", "cboSamplerate", "chkFX1"}) {
    Control(control)->setFocus();
    // The key goes to whatever has the focus at that moment, which for the editable rate box is
    // the text field inside it. Each round starts and stops a take, leaving the window idle for
    // the next control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Recording()) << control;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(Recording()) << control;
  }
}

TEST_F(Remembering, ScreenReadersNameEveryControlAndTabFollowsTheLayout) {
  const std::pair<const char*, const char*> named[] = {
      {"cboDev", "Device"},
      {"cboRecLine", "Line"},
      {"sldVol", "Volume"},
      {"txtFile", "Output file"},
      {"cboSamplerate", "Sample rate"},
      {"cmdDo", "Start or stop recording"},
      {"picVUL", "Left channel level"},
  };
  for (const auto& [control, name] : named)
    EXPECT_EQ(Control(control)->accessibleName(), name) << control;

  form_->show();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Control("cboDev")->setFocus();
  QStringList order;
  // One round for each expected stop. A control added to the Tab chain shifts the names after it
  // and pushes the last one out, so the list below must change with the layout.
  for (int i = 0; i < 15; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // An editable list's text box has the focus for its list.
    if (qobject_cast<QComboBox*>(focus->parentWidget()) != nullptr) focus = focus->parentWidget();
    EXPECT_FALSE(focus->accessibleName().isEmpty()) << focus->objectName().toStdString();
    order << focus->objectName();
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  // The effect boxes come as 0, 2, then 1, 3, with the settings button between: the order follows
  // their places in the window, not their numbers. picVUL has a name for screen readers but is no
  // Tab stop.
  EXPECT_EQ(order, (QStringList{"cboDev", "cboRecLine", "sldVol", "txtFile", "cmdBrowse",
                                "cboSamplerate", "chkStereo", "txtWAVFmt", "cmdSelFmt", "cmdDo",
                                "chkFX0", "chkFX2", "cmdFXOpts", "chkFX1", "chkFX3"}));
}

} // namespace
} // namespace corbelle::testing

namespace corbelle::testing {
namespace {

// The recording options from the Record menu are used from the next Start, which the idle
// status bar announces: the take waits for its start time and then for sound, the status bar
// saying so, and ends by itself after its duration with the reason there and no warning.
TEST_F(Remembering, RecordingOptionsRunTheNextTakeOnItsOwn) {
  clock_->Set(test::LocalTime(2026, 12, 16, 20, 59, 50));
  form_->show(); // the status bar follows the display's ticks, which start with the window
  auto* take = Control<QLabel>("sbarTake");
  EXPECT_TRUE(take->isHidden()) << "a plain take has nothing to announce";
  test::WhileModal([this] { Entry("mnuRecordingOptions")->trigger(); },
                   [](QWidget& dialog) {
                     EXPECT_EQ(dialog.windowTitle(), "Recording options");
                     test::Control<QCheckBox>(dialog, "chkStartAt")->setChecked(true);
                     test::Control<QTimeEdit>(dialog, "timStartAt")->setTime(QTime(21, 0));
                     test::Control<QCheckBox>(dialog, "chkStopAfter")->setChecked(true);
                     test::Control<QTimeEdit>(dialog, "timStopAfter")->setTime(QTime(0, 0, 1));
                     test::Control<QCheckBox>(dialog, "chkSound")->setChecked(true);
                     test::Control<QDoubleSpinBox>(dialog, "spnThreshold")->setValue(-30);
                     static_cast<QDialog&>(dialog).accept();
                   });
  EXPECT_FALSE(take->isHidden());
  EXPECT_EQ(take->toolTip().toStdString(),
            "Next take: from 21:00:00, sound \u2265 -30 dBFS, for 00:00:01");
  EXPECT_EQ(take->text(), take->toolTip()) << "shown whole";
  Pick("cboDev", 0);
  ClickDo();
  ASSERT_TRUE(Recording());
  const auto shows = [take](const QString& text) {
    return QTest::qWaitFor([&] { return take->toolTip() == text; }, 5000);
  };
  EXPECT_TRUE(shows("Starts at 21:00:00")) << take->toolTip().toStdString();
  clock_->Advance(std::chrono::seconds(10));
  Deliver(1, test::Noise(5120, 1, 100));
  EXPECT_TRUE(shows("Waiting for sound, sound \u2265 -30 dBFS, for 00:00:01"))
      << take->toolTip().toStdString();
  Deliver(1, test::Noise(5120, 2, 10000));
  EXPECT_TRUE(shows("Sound \u2265 -30 dBFS, for 00:00:01")) << take->toolTip().toStdString();
  for (int i = 0; i < 20 && Recording(); ++i)
    Deliver(1, test::Noise(5120, 3, 10000));
  EXPECT_FALSE(Recording());
  EXPECT_EQ(form_->Engine().Recording().FramesRecorded(), 44100);
  EXPECT_TRUE(std::regex_match(
      take->toolTip().toStdString(),
      std::regex(R"(Saved Recording [-0-9 ]+\.wav \(0:01, 172 KB\); stopped after 00:00:01)")))
      << take->toolTip().toStdString();
  EXPECT_TRUE(boxes_->Log().empty());
}

// The status bar is one line of a window of fixed width: the size and length keep their widths
// whatever shows beside them; the take's text says several options whole, and more than fits is
// cut with an ellipsis, the whole text its tooltip.
TEST_F(Remembering, TheStatusBarKeepsItsPanelsAndShowsTheWholeTextAsTooltip) {
  // Once the window shows the take's text, or has nothing to say of the next take.
  const auto widths = [this](bool text) {
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Control("sbarTake")->isVisible() == text; }, 5000));
    QApplication::processEvents(); // the bar lays its panels out
    return std::pair(Control("sbarPanel1")->width(), Control("sbarPanel2")->width());
  };
  const auto plain = widths(false);
  const struct {
    const char* key;
    const char* value;
  } several[] = {
      {"RecordingOptions/StartAtOn", "true"},      {"RecordingOptions/StartAt", "75600"},
      {"RecordingOptions/SoundActivated", "true"}, {"RecordingOptions/ThresholdDB", "-30"},
      {"RecordingOptions/StopAfterOn", "true"},    {"RecordingOptions/StopAfter", "3600"},
      {"RecordingOptions/MaxSizeOn", "true"},      {"RecordingOptions/MaxSizeMB", "650"}};
  for (const auto& [key, value] : several)
    settings_->SetValue(key, value);
  NextRun();
  EXPECT_EQ(widths(true), plain);
  auto* take = Control<QLabel>("sbarTake");
  EXPECT_EQ(take->toolTip().toStdString(),
            "Next take: from 21:00:00, sound \u2265 -30 dBFS, for 01:00:00, up to 650 MB");
  EXPECT_EQ(take->text(), take->toolTip());
  EXPECT_LE(take->fontMetrics().horizontalAdvance(take->text()), take->contentsRect().width())
      << "cut: " << take->text().toStdString();

  const char* const more[][2] = {{"RecordingOptions/StopAtOn", "true"},
                                 {"RecordingOptions/StopAt", "79200"},
                                 {"RecordingOptions/SplitEveryMinutesOn", "true"},
                                 {"RecordingOptions/SplitEveryMinutes", "60"},
                                 {"RecordingOptions/SplitEveryMBOn", "true"},
                                 {"RecordingOptions/SplitEveryMB", "650"},
                                 {"RecordingOptions/SplitOnPause", "true"}};
  for (const auto& [key, value] : more)
    settings_->SetValue(key, value);
  NextRun();
  EXPECT_EQ(widths(true), plain);
  take = Control<QLabel>("sbarTake");
  EXPECT_EQ(take->toolTip().toStdString(),
            "Next take: from 21:00:00, sound \u2265 -30 dBFS, until 22:00:00, for 01:00:00, up to "
            "650 MB, split every 01:00:00 or 650 MB and at pauses");
  EXPECT_TRUE(take->text().endsWith(QChar(0x2026))) << take->text().toStdString();
  EXPECT_LE(take->fontMetrics().horizontalAdvance(take->text()), take->contentsRect().width());
}

// A chosen file that exists stays byte for byte until the take's first block: through a start
// the device refused, and through a take stopped while it waited for its start time, which the
// status bar says recorded nothing and which leaves no file beside it.
TEST_F(Remembering, AChosenFileStaysAsItWasUntilTheTakesFirstBlock) {
  clock_->Set(test::LocalTime(2026, 12, 16, 20, 0));
  form_->show();
  const std::string take = In("take.wav");
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  {
    std::ofstream out(take, std::ios::binary);
    out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  }
  fileDialog_->QueueName(take);
  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes); // the dialog's question
  Control<QPushButton>("cmdBrowse")->click();
  Pick("cboDev", 0);
  waveIn_->FailAt(platform::FakeWaveIn::Call::Open, 1, 4);
  ClickDo();
  EXPECT_FALSE(Recording());
  EXPECT_EQ(ReadFile(take), old);

  test::WhileModal([this] { Entry("mnuRecordingOptions")->trigger(); },
                   [](QWidget& dialog) {
                     test::Control<QCheckBox>(dialog, "chkStartAt")->setChecked(true);
                     test::Control<QTimeEdit>(dialog, "timStartAt")->setTime(QTime(21, 0));
                     static_cast<QDialog&>(dialog).accept();
                   });
  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes); // replace it?
  ClickDo();
  ASSERT_TRUE(Recording());
  Deliver(2, Ramp(5120));
  EXPECT_EQ(ReadFile(take), old);
  ClickDo();
  EXPECT_FALSE(Recording());
  EXPECT_EQ(ReadFile(take), old);
  auto* status = Control<QLabel>("sbarTake");
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == "Nothing was recorded"; }, 5000))
      << status->text().toStdString();
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    entries.push_back(entry.path().filename().string());
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "take.wav"), 1);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& name) { return name.rfind(".take", 0) == 0; }),
            0);

  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes);
  ClickDo();
  clock_->Advance(std::chrono::hours(1));
  Deliver(1, Ramp(5120));
  ClickDo();
  EXPECT_EQ(ReadFile(take).size(), 46u + 10240u);
}

// A start time never given opens at the next whole minute, and stays not given while "Start at"
// is off; a take the timer ended leaves its text until OK, after which the next take's shows.
TEST_F(Remembering, StartAtProposesTheNextWholeMinuteAndOkShowsTheNextTake) {
  clock_->Set(test::LocalTime(2026, 12, 16, 20, 59, 50));
  form_->show();
  const auto startAt = [this] {
    QTime shown;
    test::WhileModal([this] { Entry("mnuRecordingOptions")->trigger(); },
                     [&](QWidget& dialog) {
                       EXPECT_FALSE(test::Control<QCheckBox>(dialog, "chkStartAt")->isChecked());
                       shown = test::Control<QTimeEdit>(dialog, "timStartAt")->time();
                       test::Control<QCheckBox>(dialog, "chkStopAfter")->setChecked(true);
                       test::Control<QTimeEdit>(dialog, "timStopAfter")->setTime(QTime(0, 0, 1));
                       static_cast<QDialog&>(dialog).accept();
                     });
    return shown;
  };
  EXPECT_EQ(startAt(), QTime(21, 0));
  EXPECT_EQ(settings_->Synced().count("RecordingOptions/StartAt"), 0u);
  clock_->Advance(std::chrono::minutes(5));
  EXPECT_EQ(startAt(), QTime(21, 5)) << "still the next whole minute";

  Pick("cboDev", 0);
  ClickDo();
  for (int i = 0; i < 20 && Recording(); ++i)
    Deliver(1, test::Noise(5120, 3, 10000));
  auto* take = Control<QLabel>("sbarTake");
  ASSERT_TRUE(take->toolTip().endsWith("; stopped after 00:00:01"))
      << take->toolTip().toStdString();
  startAt();
  EXPECT_EQ(take->toolTip(), "Next take: for 00:00:01");
}

// The options set in one run are the next run's, switched off values included, and a remembered
// start time is the next coming of that time of day after the Start, as within a run.
TEST_F(Remembering, TheNextRunHasTheRecordingOptionsAndWaitsForTheNextStartTime) {
  const auto setOptions = [](QWidget& dialog) {
    test::Control<QCheckBox>(dialog, "chkStartAt")->setChecked(true);
    test::Control<QTimeEdit>(dialog, "timStartAt")->setTime(QTime(21, 0));
    test::Control<QTimeEdit>(dialog, "timStopAt")->setTime(QTime(22, 30)); // switched off
    test::Control<QCheckBox>(dialog, "chkSound")->setChecked(true);
    test::Control<QDoubleSpinBox>(dialog, "spnThreshold")->setValue(-42.5);
    test::Control<QDoubleSpinBox>(dialog, "spnPreRoll")->setValue(1.5);
    static_cast<QDialog&>(dialog).accept();
  };
  test::WhileModal([this] { Entry("mnuRecordingOptions")->trigger(); }, setOptions);
  // Kept as seconds since midnight, without a date: 21 * 3600 = 75600.
  EXPECT_EQ(settings_->Synced().at("RecordingOptions/StartAt"), "75600");

  NextRun();
  // Counted only after the new window is up, so that anything written by the change of runs is not
  // blamed on Cancel.
  const int syncs = settings_->Syncs();
  test::WhileModal(
      [this] { Entry("mnuRecordingOptions")->trigger(); },
      [](QWidget& dialog) {
        EXPECT_TRUE(test::Control<QCheckBox>(dialog, "chkStartAt")->isChecked());
        EXPECT_EQ(test::Control<QTimeEdit>(dialog, "timStartAt")->time(), QTime(21, 0));
        EXPECT_FALSE(test::Control<QCheckBox>(dialog, "chkStopAt")->isChecked());
        EXPECT_EQ(test::Control<QTimeEdit>(dialog, "timStopAt")->time(), QTime(22, 30));
        EXPECT_TRUE(test::Control<QCheckBox>(dialog, "chkSound")->isChecked());
        EXPECT_EQ(test::Control<QDoubleSpinBox>(dialog, "spnThreshold")->value(), -42.5);
        EXPECT_EQ(test::Control<QDoubleSpinBox>(dialog, "spnPreRoll")->value(), 1.5);
        static_cast<QDialog&>(dialog).reject();
      });
  EXPECT_EQ(settings_->Syncs(), syncs) << "Cancel writes nothing";
  EXPECT_TRUE(eventLog_->Lines().empty());

  // The day after, past 21:00: the take waits for this evening's.
  clock_->Set(test::LocalTime(2026, 12, 17, 21, 0, 1));
  Pick("cboDev", 0);
  ClickDo();
  ASSERT_TRUE(Recording());
  const TakeOptions& running = form_->Engine().Recording().Options();
  // The remembered time has no date. At 21:00:01 on the 17th that day's 21:00 is one second gone,
  // so the Start settles on the 18th.
  EXPECT_EQ(running.startAt, test::LocalTime(2026, 12, 18, 21, 0));
  EXPECT_EQ(running.thresholdDb, -42.5);
  EXPECT_EQ(running.preRollSeconds, 1.5);
  // 22:30 is remembered for the dialog, but with its box not ticked it must not reach the take.
  EXPECT_FALSE(running.stopAt);
  ClickDo();
}

} // namespace
} // namespace corbelle::testing
