#include "MainWindowFixture.h"

#include "encoder/FileType.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "platform/system/file/PosixFileSystem.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace corbelle::testing {
namespace {

class MainWindow : public MainWindowFixture {
protected:
  QString Text(const char* name) { return Control<QLineEdit>(name)->text(); }
  QString Caption() { return Control<QPushButton>("cmdDo")->text(); }
  void ChooseFile(const std::string& name) { Control<QLineEdit>("txtFile")->setText(name.c_str()); }
  void ChooseDevice(int index) { Control<QComboBox>("cboDev")->setCurrentIndex(index); }
  void ClickDo() { Control<QPushButton>("cmdDo")->click(); }
  void Browse() { Control<QPushButton>("cmdBrowse")->click(); }
  // Also checks that the input and output frames agree, so a test that asks for one state fails if
  // only one of them was switched.
  bool FramesEnabled() {
    const bool in = Control("frmInp")->isEnabled();
    EXPECT_EQ(in, Control("frmOut")->isEnabled());
    return in;
  }
  // The title and flags are checked for every box logged since the window was made, so this suits
  // tests whose boxes are all plain warnings. A test that raises a yes/no question reads the log
  // itself.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& shown : boxes_->Log()) {
      EXPECT_EQ(shown.title, "Corbelle");
      EXPECT_EQ(shown.flags, 0x30u);
      texts.push_back(shown.text);
    }
    return texts;
  }
};

TEST_F(MainWindow, StartsUpWithEveryControlInItsFirstState) {
  EXPECT_EQ(form_->windowTitle(), "Corbelle");
  // The designed area keeps its size below the menu bar; the window is as much taller.
  EXPECT_EQ(Control("designArea")->geometry(), QRect(0, Control("menuBar")->height(), 712, 226));
  EXPECT_EQ(form_->size(), QSize(712, 226 + Control("menuBar")->height()));
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);

  auto* devices = Control<QComboBox>("cboDev");
  ASSERT_EQ(devices->count(), 2);
  EXPECT_EQ(devices->itemText(0), "Fake Input");
  EXPECT_EQ(devices->currentIndex(), 0) << "the system's default device";
  EXPECT_EQ(Control<QComboBox>("cboRecLine")->count(), 0);
  EXPECT_EQ(Control<QSlider>("sldVol")->value(), 0);
  EXPECT_EQ(Control<QSlider>("sldVol")->maximum(), 65535);
  EXPECT_EQ(Control<QLabel>("lblVolPer")->text(), "0%");
  EXPECT_EQ(Text("txtFile"), "");
  EXPECT_EQ(Control<QComboBox>("cboSamplerate")->currentText(), "44100");
  EXPECT_EQ(Control<QComboBox>("cboSamplerate")->count(), 4);
  EXPECT_TRUE(Control<QCheckBox>("chkStereo")->isChecked());
  EXPECT_EQ(Text("txtWAVFmt"), "PCM - 44.1 kHz 16 Bit Stereo");
  const char* const effects[] = {"Echo", "Phase Shift", "Amplifier", "Equalizer"};
  for (int k = 0; k < 4; ++k) {
    auto* box = Control<QCheckBox>(("chkFX" + std::to_string(k)).c_str());
    EXPECT_EQ(box->text(), effects[k]);
    EXPECT_FALSE(box->isChecked());
  }
  EXPECT_EQ(Control<QPushButton>("cmdFXOpts")->text(), "Settings");
  EXPECT_EQ(Caption(), "Start Record");
  EXPECT_TRUE(Control<QPushButton>("cmdDo")->font().bold());
  EXPECT_EQ(Control<QLabel>("sbarPanel1")->text(), "Filesize: 0 Bytes");
  EXPECT_EQ(Control<QLabel>("sbarPanel2")->text(), "Length: 0:00");
  EXPECT_TRUE(FramesEnabled());
  EXPECT_EQ(form_->Engine().Recording().intSamples(), std::vector<std::int16_t>(1024, 0));
}

// An inch has 1440 twips, so at 96 dpi a pixel is 15 of them. Qt gives a widget's geometry
// relative to its parent, so the small offsets of controls inside a frame do not compare with the
// frame's own. The status bar ends at 210 + 16 = 226, the height of the designed area.
TEST_F(MainWindow, ControlsSitWhereTheirTwipsPutThemAt96Dpi) {
  const struct {
    const char* name;
    QRect rect; // twips / 15, rounded
  } cases[] = {
      {"frmInp", {8, 10, 346, 111}},       {"cboDev", {75, 20, 241, 21}},
      {"cboRecLine", {83, 56, 241, 21}},   {"sldVol", {83, 83, 206, 23}},
      {"frmOut", {358, 10, 346, 111}},     {"txtFile", {10, 5, 286, 19}},
      {"frmEffects", {358, 134, 331, 66}}, {"chkFX3", {110, 40, 81, 16}},
      {"cmdDo", {246, 137, 101, 21}},      {"picFreq", {16, 137, 103, 22}},
      {"picAmpl", {126, 137, 103, 22}},    {"picVUL", {98, 172, 246, 13}},
      {"picVUR", {98, 187, 246, 13}},      {"sbar", {0, 210, 712, 16}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Control(c.name)->geometry(), c.rect) << c.name;
}

// With no file chosen the take gets a name of its own, so the first check that can fail is the
// device's (none chosen here: a device the list lost).
TEST_F(MainWindow, StartWarnsInOrderAndStaysIdle) {
  ChooseDevice(-1);
  ClickDo();
  ChooseFile(In("take.wav"));
  ClickDo();
  ChooseDevice(0);
  Control<QComboBox>("cboSamplerate")->setEditText("fast");
  ClickDo();
  Control<QComboBox>("cboSamplerate")->setEditText("44100");
  ChooseFile(In("no/such/folder/take.wav"));
  ClickDo();
  ChooseFile(In("take.wav"));
  waveIn_->FailAt(platform::FakeWaveIn::Call::Open, 1, 4);
  ClickDo();
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "No device selected!", "No device selected!", "Invalid sample rate!",
                            "Could not init the encoder!\n" + In("no/such/folder/take.wav") +
                                ": No such file or directory",
                            "Could not start recording!\nFake Input: the device is in use by "
                            "another program (a sound server may hold it; its own device records "
                            "from it)"}));
  EXPECT_EQ(Caption(), "Start Record");
  EXPECT_TRUE(FramesEnabled());
}

TEST_F(MainWindow, RecordsBlocksIntoTheFileAndStops) {
  ChooseFile(In("take.wav"));
  ChooseDevice(0);
  ClickDo();
  ASSERT_TRUE(Warnings().empty());
  EXPECT_TRUE(inhibitor_->Held()) << "the machine stays awake while recording";
  EXPECT_EQ(Caption(), "Stop recording");
  EXPECT_FALSE(FramesEnabled());
  // In Qt a child of a disabled widget is disabled too, so these three cannot sit inside the
  // frames just found disabled. They stay usable because line, volume and effects may change
  // during a take.
  EXPECT_TRUE(Control("cboRecLine")->isEnabled());
  EXPECT_TRUE(Control("sldVol")->isEnabled());
  EXPECT_TRUE(Control("frmEffects")->isEnabled());

  const auto block = Ramp(5120, -100);
  for (int i = 0; i < 17; ++i)
    Deliver(1, block);
  // A block of 5120 samples is 2560 stereo frames. Seventeen of them are 43520 frames, which at
  // 44100 Hz last 986.85 ms and round to 987. Adding up a rounded 58 ms per block would give 986.
  EXPECT_EQ(form_->Engine().Recording().lngRecordedMs(), 987);

  ClickDo();
  // After a stop the caption reads "Start recording", not the "Start Record" of a fresh window.
  // Tests that compare captions have to know which of the two idle states they are in.
  EXPECT_EQ(Caption(), "Start recording");
  EXPECT_TRUE(FramesEnabled());
  EXPECT_FALSE(inhibitor_->Held());
  EXPECT_EQ(inhibitor_->Calls(), (std::vector<std::string>{"Inhibit Recording sound", "Release"}));
  EXPECT_EQ(form_->Engine().Recording().lngRecordedMs(), 0);
  const auto bytes = ReadFile(In("take.wav"));
  // The header takes 46 bytes and a block 5120 samples of 2 bytes.
  ASSERT_EQ(bytes.size(), 46u + 17u * 10240u);
  // Looks into the last of the 17 blocks. The step of 511 is odd, so the samples picked alternate
  // between left and right and a swap of the channels would show.
  for (std::size_t i = 0; i < 5120; i += 511) {
    const auto at = 46 + 16 * 10240 + 2 * i;
    // Samples are stored low byte first, and the cast brings back the sign that joining two
    // unsigned bytes loses.
    EXPECT_EQ(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8), block[i]);
  }
  Deliver(1, block); // a buffer handed back after the stop is not written
  EXPECT_EQ(ReadFile(In("take.wav")).size(), 46u + 17u * 10240u);
}

// A name of another type records through the sound-file writer, every block as it came.
TEST_F(MainWindow, RecordsAFlacTakeThroughTheSoundFileWriter) {
  ChooseFile(In("take.flac"));
  ChooseDevice(0);
  ClickDo();
  ASSERT_TRUE(Warnings().empty());
  const auto block = Ramp(5120, -100);
  for (int i = 0; i < 3; ++i)
    Deliver(1, block);
  // The fake writer keeps samples and compresses nothing, so the size reported here is that of the
  // raw blocks and not of a real FLAC file.
  EXPECT_EQ(form_->Engine().Output().FileBytes(), 3u * 10240u);
  ClickDo();
  EXPECT_EQ(Caption(), "Start recording");
  EXPECT_EQ(soundWriter_->Setup().type, platform::SoundFileType::Flac);
  // The title tag is the file name without its folder and extension.
  EXPECT_EQ(soundWriter_->Setup().tags.title, "take");
  EXPECT_EQ(soundWriter_->Closes(), 1);
  ASSERT_EQ(soundWriter_->Samples().size(), 3u * 5120u);
  // Compares the last block, which would be shifted if an earlier one had lost or gained samples.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), soundWriter_->Samples().end() - 5120));
}

// The file size limit stands for a disk that fills: it takes the header and part of the first
// block, whose last frame it cuts.
class FileSizeLimit {
public:
  // By default a write past the limit raises SIGXFSZ, which ends the process, so the call that
  // turns it into a failed write comes before the limit is set. Only the soft limit is lowered: an
  // unprivileged process could not raise the hard one again, and the destructor would fail to
  // restore it.
  explicit FileSizeLimit(rlim_t bytes) {
    platform::PosixFileSystem::FailWritesPastSizeLimit();
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy would restore the saved limit a second time, possibly while another guard still needs
  // its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit saved_{};
};

TEST_F(MainWindow, AWriteErrorStopsTheRecordingBeforeItsWarning) {
  ChooseFile(In("take.wav"));
  ChooseDevice(0);
  ClickDo();
  ASSERT_EQ(Caption(), "Stop recording");
  bool recordingAtWarning = true;
  QString captionAtWarning;
  boxes_->OnShow([&](const platform::FakeMessageBox::Shown&) {
    recordingAtWarning = form_->Engine().Recording().IsRecording();
    captionAtWarning = Caption();
  });
  {
    const FileSizeLimit full(46 + 10240 + 102);
    Deliver(2, Ramp(5120));
  }
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Write error (no disk space left?)!\n" +
                                                 In("take.wav") + ": File too large"});
  // The header and the data agree on the 2560 + 25 whole frames that reached the disk.
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u + 10240u + 100u);
  EXPECT_EQ(bytes[42] | bytes[43] << 8, 10240 + 100);
  EXPECT_FALSE(recordingAtWarning);
  EXPECT_EQ(captionAtWarning, "Start recording");
  EXPECT_TRUE(FramesEnabled());
  EXPECT_FALSE(waveIn_->IsOpen());
}

TEST_F(MainWindow, ADeviceLostForGoodStopsLikeAWriteErrorAndSaysSo) {
  ChooseFile(In("take.wav"));
  ChooseDevice(0);
  ClickDo();
  Deliver(2, Ramp(5120));
  waveIn_->FailForGood();
  // The window learns of the loss through the message queue, so nothing happens until it is
  // pumped.
  windows_->Pump();
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "The recording device stopped delivering sound; recording stopped!"});
  EXPECT_EQ(Caption(), "Start recording");
  EXPECT_TRUE(FramesEnabled());
  EXPECT_FALSE(waveIn_->IsOpen());
  const auto bytes = ReadFile(In("take.wav"));
  // Both blocks delivered before the loss are kept, and the header is completed as after an
  // ordinary stop.
  ASSERT_EQ(bytes.size(), 46u + 2u * 10240u);
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16, 2 * 10240);
}

// After a Stop the file box keeps its name; the next Start would empty the take just made.
TEST_F(MainWindow, StartAsksBeforeReplacingTheLastTakeAndNoChangesNothing) {
  const std::string take = In("take.wav");
  ChooseFile(take);
  ChooseDevice(0);
  ClickDo();
  Deliver(1, Ramp(5120));
  ClickDo();
  const auto recorded = ReadFile(take);
  // With the log emptied here, an empty log after the answer No proves that the device was not
  // touched at all.
  waveIn_->ClearLog();

  boxes_->QueueAnswer(platform::MessageBox::kAnswerNo);
  ClickDo();
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(boxes_->Log()[0].text, take + " already exists. Do you want to replace it?");
  EXPECT_EQ(boxes_->Log()[0].title, "Corbelle");
  EXPECT_EQ(boxes_->Log()[0].flags,
            platform::MessageBox::kYesNo | platform::MessageBox::kIconExclamation);
  EXPECT_EQ(Caption(), "Start recording");
  EXPECT_TRUE(FramesEnabled());
  EXPECT_TRUE(waveIn_->Log().empty());
  EXPECT_EQ(ReadFile(take), recorded);

  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes);
  ClickDo();
  EXPECT_EQ(Caption(), "Stop recording");
  ClickDo();
  // The count rises by one for the Yes and not for the stop, which asks nothing.
  EXPECT_EQ(boxes_->Log().size(), 2u);

  // A name the save dialog confirmed is not asked about again by the first Start after it.
  fileDialog_->QueueName(take);
  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes); // the dialog's own question
  Browse();
  ClickDo();
  EXPECT_EQ(Caption(), "Stop recording");
  // The third box is the question raised while browsing; the Start that follows adds none.
  EXPECT_EQ(boxes_->Log().size(), 3u);
}

// A split take into a name with an earlier take's parts beside it (three of them in the three
// digits of earlier versions) asks as for the chosen file: No changes nothing; Yes records, and
// once the take has its first block only its own two parts are left.
TEST_F(MainWindow, ASplitTakeAsksBeforeReplacingAnEarlierTakesParts) {
  const std::vector<std::string> earlier = {In("take-001.wav"), In("take-002.wav"),
                                            In("take-003.wav"), In("take-0004.wav"),
                                            In("take-0005.wav")};
  for (const std::string& part : earlier)
    std::ofstream(part) << "earlier";
  settings_->SetValue("RecordingOptions/SplitEveryMBOn", "true");
  settings_->SetValue("RecordingOptions/SplitEveryMB", "1");
  form_ = std::make_unique<Form1>(MakeServices());
  // The second file begins at the lowered WAV limit: a take of two parts.
  form_->Engine().FileTypes().Wav().SetFileSizeLimit(46 + 3 * 10240);
  ChooseFile(In("take.wav"));
  ChooseDevice(0);

  boxes_->QueueAnswer(platform::MessageBox::kAnswerNo);
  ClickDo();
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(boxes_->Log()[0].text, In("take-001.wav") +
                                       " to take-0005.wav, the 5 parts of an "
                                       "earlier take. Do you want to replace them?");
  EXPECT_EQ(boxes_->Log()[0].flags,
            platform::MessageBox::kYesNo | platform::MessageBox::kIconExclamation);
  EXPECT_EQ(form_->Engine().Recording().State(), RecordingState::Idle);
  for (const std::string& part : earlier)
    EXPECT_EQ(ReadFile(part).size(), 7u) << part;

  boxes_->QueueAnswer(platform::MessageBox::kAnswerYes);
  ClickDo();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording()) << boxes_->Log().back().text;
  Deliver(5, Ramp(5120));
  ClickDo();
  EXPECT_EQ(boxes_->Log().size(), 2u);
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(In("")))
    if (entry.path().filename().string().rfind("take-", 0) == 0)
      parts.push_back(entry.path().filename());
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"take-0001.wav", "take-0002.wav"}));
  EXPECT_EQ(ReadFile(In("take-0002.wav")).size(), 46u + 2 * 10240);
}

// The extension decides the type; a name without a known one gets the selected type's. The
// dialog opens on the type chosen last, and the format box names it.
TEST_F(MainWindow, BrowseTakesTheTypeFromTheExtensionOrTheSelectedType) {
  // The rows run in order in one window, and each opensOn is the type the row before ended with.
  // After "song.mp3" the dialog opens on 4, MP3, although WAV was selected there, because the
  // extension won. In "song.v2" the ending is no known type, so ".flac" is added after it. The
  // cancelled last row keeps the name and format already shown.
  const struct {
    std::optional<std::string> chosen;
    std::size_t selected; // the type selected in the dialog: WAV, FLAC, Ogg Vorbis, Opus, MP3
    std::string expected;
    std::size_t opensOn;
    std::string format;
  } cases[] = {
      {In("take"), 0, In("take.wav"), 0, "PCM - 44.1 kHz 16 Bit Stereo"},
      {In("take.WAV"), 1, In("take.WAV"), 0, "PCM - 44.1 kHz 16 Bit Stereo"},
      {In("song.mp3"), 0, In("song.mp3"), 0, "MP3 - 128 kbit/s Stereo"},
      {In("song.v2"), 1, In("song.v2.flac"), 4, "FLAC - 44.1 kHz 16 Bit Stereo"},
      {In("voice"), 3, In("voice.opus"), 1, "Opus - 96 kbit/s Stereo (48 kHz)"},
      {std::nullopt, 0, In("voice.opus"), 3, "Opus - 96 kbit/s Stereo (48 kHz)"}, // a cancel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.chosen) {
      const auto slash = c.chosen->find_last_of('/');
      fileDialog_->QueueAnswer(
          platform::FileDialog::Answer{*c.chosen, c.chosen->substr(slash + 1), c.selected});
    } else {
      fileDialog_->QueueAnswer(std::nullopt);
    }
    Browse();
    EXPECT_EQ(Text("txtFile").toStdString(), c.expected);
    EXPECT_EQ(fileDialog_->Requests().back().filterIndex, c.opensOn);
    EXPECT_EQ(Text("txtWAVFmt").toStdString(), c.format);
  }
  const auto& request = fileDialog_->Requests().front();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(request.filters, (Pairs{{"WAV (*.wav)", "*.wav"},
                                    {"FLAC (*.flac)", "*.flac"},
                                    {"Ogg Vorbis (*.ogg)", "*.ogg"},
                                    {"Opus (*.opus)", "*.opus"},
                                    {"MP3 (*.mp3)", "*.mp3"}}));
  EXPECT_EQ(form_->dlgCommon().FileName(), ""); // cleared before every dialog
}

// Every file type's row in the save dialog: its filter at its place, and a name without an
// extension chosen there gets the row's extension and type, whose name the format box shows.
TEST_F(MainWindow, TheSaveDialogListsEveryFileTypesRowAndGivesItsExtension) {
  const auto& types = FileType::All();
  for (std::size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(types[i].name);
    fileDialog_->QueueAnswer(platform::FileDialog::Answer{In("row"), "row", i});
    Browse();
    const auto& filters = fileDialog_->Requests().back().filters;
    ASSERT_EQ(filters.size(), types.size());
    EXPECT_EQ(filters[i].first + "|" + filters[i].second, types[i].Filter());
    EXPECT_EQ(Text("txtFile").toStdString(), In("row." + types[i].extension));
    EXPECT_EQ(Text("txtWAVFmt")
                  .toStdString()
                  .rfind(types[i].IsWav() ? "PCM - " : types[i].name + " - ", 0),
              0u);
  }
}

TEST_F(MainWindow, BrowseAsksBeforeTheAddedExtensionReplacesAFile) {
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // dialog answers.
  std::ofstream(In("take.wav")) << "old";
  // The name chosen has no extension and no such file exists. Only the window, after adding
  // ".wav", can see that an existing file would be replaced.
  fileDialog_->QueueName(In("take"));
  boxes_->QueueAnswer(platform::MessageBox::kAnswerNo);
  Browse();
  EXPECT_EQ(Text("txtFile"), "");
  ASSERT_EQ(boxes_->Log().size(), 1u);
  // The mask keeps the part of the flags that says which buttons are shown, leaving the icon open.
  EXPECT_EQ(boxes_->Log()[0].flags & 0x0F, platform::MessageBox::kYesNo);
}

// A request to stop from outside, SIGTERM, SIGINT or SIGHUP (a shutdown, Ctrl+C, a closed
// terminal), or the session manager's logout (which sends the application its quit), stops the
// take as Stop does, its file finished with the header counting every frame, and the window
// quits without asking anything.
TEST_F(MainWindow, AStopRequestOrTheSessionsLogoutStopsTheTakeAndQuitsWithoutAsking) {
  using Kind = platform::StopSignals::Kind;
  const struct {
    const char* name;
    std::function<void()> request;
  } requests[] = {
      {"SIGTERM", [this] { stopSignals_->Raise(Kind::Terminate); }},
      {"SIGINT", [this] { stopSignals_->Raise(Kind::Interrupt); }},
      {"SIGHUP", [this] { stopSignals_->Raise(Kind::HangUp); }},
      {"logout",
       [] {
         QEvent quit(QEvent::Quit);
         QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
       }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.name);
    form_ = std::make_unique<Form1>(MakeServices());
    form_->show();
    const std::string take = In(std::string(r.name) + ".wav");
    ChooseFile(take);
    ChooseDevice(0);
    ClickDo();
    Deliver(2, Ramp(5120));
    const int quits = quits_;
    r.request();
    EXPECT_EQ(form_->Engine().Recording().State(), RecordingState::Idle);
    const auto bytes = ReadFile(take);
    ASSERT_EQ(bytes.size(), 46u + 2 * 10240u);
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16, 2 * 10240) << "the header";
    EXPECT_TRUE(boxes_->Log().empty()) << boxes_->Log()[0].text;
    EXPECT_EQ(quits_, quits + 1);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(inhibitor_->Held());
  }
}

TEST_F(MainWindow, ClosingStopsTheRecordingThenAsksToVisitTheSite) {
  ChooseFile(In("take.wav"));
  ChooseDevice(0);
  ClickDo();
  Deliver(2, Ramp(5120));
  std::size_t sizeAtQuestion = 0;
  boxes_->OnShow([&](const platform::FakeMessageBox::Shown&) {
    // The file is read while the question is still up. Full size at that moment shows the take was
    // finished before the box, not after its answer.
    sizeAtQuestion = ReadFile(In("take.wav")).size();
  });
  boxes_->QueueAnswer(platform::MessageBox::kAnswerCancel);
  form_->close();
  EXPECT_EQ(sizeAtQuestion, 46u + 2 * 10240u);
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(boxes_->Log()[0].text, "Visit the Corbelle site for more freeware?");
  EXPECT_EQ(boxes_->Log()[0].title, "Visit");
  EXPECT_EQ(boxes_->Log()[0].flags, 1u);
  EXPECT_TRUE(shell_->Opened().empty());
  // Cancel refuses the visit, not the closing: the program still quits, and does so once.
  EXPECT_EQ(quits_, 1);
}

TEST_F(MainWindow, ClosingWithOkOpensTheSite) {
  boxes_->QueueAnswer(platform::MessageBox::kAnswerOk);
  form_->close();
  EXPECT_EQ(shell_->Opened(), std::vector<std::string>{"https://corbelle.test/"});
  EXPECT_EQ(quits_, 1);
}

TEST_F(MainWindow, ChoosingADeviceThatCannotBeSelectedWarns) {
  mixer_->FailOpen(1);
  Control<QComboBox>("cboDev")->setCurrentIndex(1);
  // Setting the index from code does not emit activated, the signal Qt sends for a user's choice,
  // so the test raises it.
  emit Control<QComboBox>("cboDev")->activated(1);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Couldn't select device!"});
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), -1);
}

} // namespace
} // namespace corbelle::testing

namespace corbelle::testing {
namespace {

// For tests that work on a visible window or a running take. GoogleTest does not run the tests of
// the base fixture again for this one.
class MainWindowLive : public MainWindow {
protected:
  // Shows the window and starts a take in take.wav from the first device.
  void StartShown() {
    form_->show();
    ChooseFile(In("take.wav"));
    ChooseDevice(0);
    ClickDo();
  }
  // Runs the events, the display's ticks among them, until shown() holds; false after a time no
  // tick takes even on a loaded machine.
  static bool Ticked(const std::function<bool()>& shown) { return QTest::qWaitFor(shown, 5000); }
  // Until a tick showed a size on the status bar, or with zero, the size of no recording.
  bool SizeShown(bool zero = false) {
    auto* size = Control<QLabel>("sbarPanel1");
    // The comparison with zero turns the condition round: false waits for any text but the zero
    // size, true waits for exactly that text.
    return Ticked([=] { return (size->text() == "Filesize: 0 Bytes") == zero; });
  }
};

TEST_F(MainWindowLive, EffectBoxesSwitchTheirBitsOfTheChain) {
  auto* echo = Control<QCheckBox>("chkFX0");
  auto* equalizer = Control<QCheckBox>("chkFX3");
  EXPECT_EQ(form_->Engine().Effects().samplerate(), 44100);
  EXPECT_EQ(form_->Engine().Effects().Channels(), 2);
  echo->click();
  equalizer->click();
  // Box k switches bit 1 << k, so boxes 0 and 3 give 1 and 8. Clearing one must leave the other
  // set.
  EXPECT_EQ(form_->Engine().Effects().EffectsUsed(), 1 | 8);
  echo->click();
  EXPECT_EQ(form_->Engine().Effects().EffectsUsed(), 8);
}

TEST_F(MainWindowLive, EchoSwitchedOnDuringARecordingIsInTheFile) {
  ChooseFile(In("echo.wav"));
  ChooseDevice(0);
  ClickDo();
  std::vector<std::int16_t> impulse(5120, 0);
  impulse[0] = 10000;
  const std::vector<std::int16_t> silence(5120, 0);
  Deliver(1, impulse); // dry
  Control<QCheckBox>("chkFX0")->click();
  Deliver(1, silence); // the block the echo fades in over
  // The echo's 100 ms at 44100 Hz are 4410 frames, 8820 samples of the stereo block, in the
  // impulse's own (left) channel, fed back at 0.4.
  Deliver(1, impulse);
  Deliver(1, silence);
  Deliver(1, silence);
  ClickDo();
  const auto bytes = ReadFile(In("echo.wav"));
  ASSERT_EQ(bytes.size(), 46u + 5 * 10240u);
  const auto sample = [&](std::size_t i) {
    return static_cast<std::int16_t>(bytes[46 + 2 * i] | bytes[47 + 2 * i] << 8);
  };
  EXPECT_EQ(sample(4410), 0);
  EXPECT_EQ(sample(2 * 5120), 10000);
  EXPECT_EQ(sample(2 * 5120 + 4410), 0);
  EXPECT_EQ(sample(2 * 5120 + 8820), 4000);
  EXPECT_EQ(sample(2 * 5120 + 8821), 0);
}

TEST_F(MainWindowLive, TheDisplayTicksOnlyOnceTheWindowIsShown) {
  auto* timer = Control<QTimer>("tmrVis");
  EXPECT_FALSE(timer->isActive());
  form_->show();
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 25);
}

// After the stop the panels read zero for the next take, and the status bar says what the last
// one saved until a choice changes; its level bars are empty.
TEST_F(MainWindowLive, TheTickShowsSizeAndLengthWhileRecordingAndWhatWasSavedAfter) {
  StartShown();
  for (int i = 0; i < 20; ++i)
    Deliver(1, Ramp(5120));
  // The first paint of a shown window can take longer than a tick.
  ASSERT_TRUE(SizeShown()) << "the size never showed";
  auto* size = Control<QLabel>("sbarPanel1");
  auto* length = Control<QLabel>("sbarPanel2");
  auto* take = Control<QLabel>("sbarTake");
  EXPECT_EQ(size->text(), "Filesize: 200 KB"); // 46 + 204800 bytes
  EXPECT_EQ(length->text(), "Length: 0:01");   // 1161 ms
  const QImage& level = Control<platform::PictureBox>("picVUL")->Picture();
  EXPECT_NE(level.pixelColor(10, 5), level.pixelColor(240, 5)) << "no level drawn";
  ClickDo();
  EXPECT_TRUE(SizeShown(true)) << size->text().toStdString();
  EXPECT_EQ(length->text(), "Length: 0:00");
  EXPECT_EQ(take->text(), "Saved take.wav (0:01, 200 KB)");
  EXPECT_TRUE(take->isVisible());
  for (auto* bar : {"picVUL", "picVUR"}) {
    const QImage& picture = Control<platform::PictureBox>(bar)->Picture();
    EXPECT_EQ(picture.pixelColor(10, 5), picture.pixelColor(240, 5)) << bar << " not cleared";
  }
  int ticks = 0;
  QObject::connect(Control<QTimer>("tmrVis"), &QTimer::timeout, [&] { ++ticks; });
  ASSERT_TRUE(Ticked([&] { return ticks >= 2; }));
  EXPECT_EQ(take->text(), "Saved take.wav (0:01, 200 KB)") << "the ticks keep it";
  Control<QCheckBox>("chkStereo")->click();
  EXPECT_TRUE(Ticked([&] { return !take->isVisible(); }))
      << "a change of a choice is about the next take";
}

// A take that goes on in a second file shows the size of both, as the take's, and says it saved
// both; the size never drops back to the new file's header.
TEST_F(MainWindowLive, ASplitTakeShowsTheSizeOfItsFilesTogether) {
  form_->Engine().FileTypes().Wav().SetFileSizeLimit(46 + 3 * 10240);
  StartShown();
  auto* size = Control<QLabel>("sbarPanel1");
  for (int i = 0; i < 5; ++i)
    Deliver(1, Ramp(5120));
  ASSERT_EQ(form_->Engine().Recording().Part(), 2) << "the take did not go on in a second file";
  // 2 headers and 5 blocks are 51292 bytes; the second file alone is 20526.
  EXPECT_TRUE(Ticked([&] { return size->text() == "Filesize: 50 KB"; }))
      << size->text().toStdString();
  ClickDo();
  EXPECT_EQ(Control<QLabel>("sbarTake")->toolTip(),
            "Saved take.wav to take-0002.wav (2 files, 0:00, 50 KB)");
}

// The M key marks the take at the frame it has reached, whatever control has the focus but a
// text field; the status bar counts the markers, and they are in the file and the label file.
TEST_F(MainWindowLive, TheMKeyMarksTheTakeAndTheStatusBarCountsTheMarkers) {
  auto* marker = form_->findChild<QAction*>("mnuAddMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->isEnabled()) << "a marker with no take";
  StartShown();
  EXPECT_TRUE(marker->isEnabled());
  EXPECT_EQ(marker->shortcut(), QKeySequence(Qt::Key_M));
  Deliver(2, Ramp(5120));
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Control<QWidget>("sldVol")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
  Deliver(1, Ramp(5120));
  marker->trigger();
  auto* take = Control<QLabel>("sbarTake");
  EXPECT_TRUE(Ticked([&] { return take->toolTip() == "2 markers"; }))
      << take->toolTip().toStdString();
  ClickDo();
  EXPECT_FALSE(marker->isEnabled());
  const auto& markers = form_->Engine().Recording().Markers().All();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].frame, 2 * 2560);
  EXPECT_EQ(markers[1].frame, 3 * 2560);
  EXPECT_EQ(Control<QLabel>("sbarTake")->toolTip(), "Saved take.wav (0:00, 30 KB, 2 markers)");
}

TEST_F(MainWindowLive, LostSoundShowsInRedUntilTheNextStartAndIsLoggedAtTheStop) {
  auto* lost = Control<QLabel>("sbarPanel3");
  StartShown();
  Deliver(1, Ramp(5120));
  // A tick that showed the block shows nothing lost.
  ASSERT_TRUE(SizeShown()) << "the block never showed";
  EXPECT_FALSE(lost->isVisible());

  waveIn_->SetFramesLost(13230);
  ASSERT_TRUE(Ticked([&] { return lost->isVisible(); })) << "the loss never showed";
  EXPECT_EQ(lost->text(), "Lost: 0.3 s");
  EXPECT_EQ(lost->palette().color(QPalette::WindowText), QColor(192, 0, 0)); // red on the light bar
  // The block after the gap marks it in the take.
  Deliver(1, Ramp(5120));
  EXPECT_TRUE(Ticked([&] { return lost->text() == "1 dropout, 0.3 s lost"; }))
      << lost->text().toStdString();
  ClickDo();
  // A tick after the stop (it zeroes the size) leaves the loss shown.
  EXPECT_TRUE(SizeShown(true)) << "no tick after the stop";
  EXPECT_TRUE(lost->isVisible());
  EXPECT_EQ(lost->text(), "1 dropout, 0.3 s lost");
  EXPECT_EQ(Control<QLabel>("sbarTake")->toolTip(),
            "Saved take.wav (0:00, 20 KB, 1 dropout, 0.3 s lost)");
  ASSERT_EQ(eventLog_->Lines().size(), 1u);
  EXPECT_EQ(eventLog_->Lines()[0],
            "Recording: 13230 frames (0.300 s) were lost to capture overruns");

  ChooseFile(In("next.wav"));
  ClickDo();
  EXPECT_FALSE(lost->isVisible());
  ClickDo();
  EXPECT_EQ(eventLog_->Lines().size(), 1u); // nothing lost, nothing logged
}

} // namespace
} // namespace corbelle::testing
