#include "app/AppPlatform.h"

#include "app/FirstSaveFolder.h"
#include "platform/audio/playback/SystemPlayback.h"
#include "platform/audio/wavein/PipeWireCaptureBackend.h"
#include "platform/audio/wavein/SystemCapture.h"
#include "platform/codecs/acm/AvLibrary.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/QtFormatChooser.h"
#include "platform/codecs/decoder/SndfileDecoder.h"
#include "platform/codecs/resampler/SpeexResampler.h"
#include "platform/codecs/soundfile/QtSettingChooser.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/desktop/chooser/QtChooser.h"
#include "platform/desktop/filedialog/QtFileDialog.h"
#include "platform/desktop/inhibit/DBusInhibitor.h"
#include "platform/desktop/msgbox/QtMessageBox.h"
#include "platform/desktop/remote/DBusRemoteBus.h"
#include "platform/desktop/shell/QtShell.h"
#include "platform/desktop/statusicon/QtStatusIcon.h"
#include "platform/desktop/window/QtWindowSystem.h"
#include "platform/system/clock/SystemClock.h"
#include "platform/system/eventlog/SyslogEventLog.h"
#include "platform/system/file/PosixFileSystem.h"
#include "platform/system/folder/PosixFolder.h"
#include "platform/system/settings/QtSettingsStore.h"
#include "platform/system/signals/QtStopSignals.h"
#include "platform/system/trash/FreedesktopTrash.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <alsa/asoundlib.h>
#include <pulse/version.h>

namespace corbelle {

namespace {

// The libraries of the backends, for the about box: the running ones' versions, and the codec
// library's it was built for, as that one is opened only when a compressed format is used.
std::vector<std::string> Libraries() {
  return {std::string("ALSA ") + snd_asoundlib_version(),
          std::string("libpulse ") + pa_get_library_version(),
          "libpipewire " + platform::PipeWireCaptureBackend::LibraryVersion(),
          "libavcodec " AV_STRINGIFY(LIBAVCODEC_VERSION) ", libswresample " AV_STRINGIFY(
              LIBSWRESAMPLE_VERSION) " (" +
              platform::AvLibrary::Compiled().avcodec + ", opened for compressed formats)"};
}

} // namespace

std::shared_ptr<platform::RemoteBus> AppPlatform::Remote() {
  return std::make_shared<platform::DBusRemoteBus>([] { return QDBusConnection::sessionBus(); });
}

Form1Services AppPlatform::Build() {
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto messageBox = std::make_shared<platform::QtMessageBox>();
  auto eventLog = std::make_shared<platform::SyslogEventLog>();
  auto files = std::make_shared<platform::PosixFileSystem>();
  auto capture = platform::MakeSystemCapture(windows, eventLog);

  Form1Services s;
  auto acm = platform::MakeCodecAcm();
  s.engine = std::make_unique<RecordingEngine>(
      std::make_unique<WaveInRecorder>(
          WaveInRecorderPlatform{capture.waveIn, capture.mixer, windows, eventLog, messageBox}),
      std::make_unique<FileTypeEncoder>(
          std::make_unique<EncoderWAV>(files, acm,
                                       std::make_shared<platform::QtFormatChooser>(acm)),
          std::make_unique<SoundFileEncoder>(files, acm, platform::MakeSoundFileWriter(acm),
                                             std::make_shared<platform::QtSettingChooser>())),
      eventLog);
  // Each further input of a take is a capture of its own: its line chosen on its own, the main
  // window's and the desktop's left as they are.
  s.engine->UseFurtherInputs(
      FurtherInputs{[windows, eventLog, messageBox] {
                      auto own = platform::MakeSystemCapture(windows, eventLog);
                      return std::make_unique<WaveInRecorder>(WaveInRecorderPlatform{
                          own.waveIn, own.mixer, windows, eventLog, messageBox});
                    },
                    &platform::SpeexResampler::Make});
  s.messageBox = messageBox;
  s.shell = std::make_shared<platform::QtShell>();
  s.fileDialog = std::make_shared<platform::QtFileDialog>();
  s.chooser = std::make_shared<platform::QtChooser>();
  s.files = files;
  s.quit = [] { QCoreApplication::quit(); };
  // One store for the whole program: a second one on the same file would keep a damaged file
  // twice and write back what the other changed.
  const auto store =
      std::make_shared<platform::QtSettingsStore>(platform::QtSettingsStore::UserPath());
  s.settings = std::make_shared<RememberedSettings>(store, eventLog, files);
  s.musicFolder = FirstSaveFolder::ForUser(*files);
  s.libraries = Libraries();
  // Keeps the machine from suspending or going idle while a take records.
  s.engine->Take().KeepAwakeWith(std::make_shared<platform::DBusInhibitor>(
      [] { return QDBusConnection::sessionBus(); }, [] { return QDBusConnection::systemBus(); },
      eventLog));
  s.clock = std::make_shared<platform::SystemClock>();
  s.stopSignals = std::make_shared<platform::QtStopSignals>();
  s.eventLog = eventLog;
  s.statusIcon = std::make_shared<platform::QtStatusIcon>(QGuiApplication::windowIcon());
  s.takes.folder = std::make_shared<platform::PosixFolder>();
  s.takes.decoder = std::make_shared<platform::SndfileDecoder>();
  s.takes.trash =
      std::make_shared<platform::FreedesktopTrash>(platform::FreedesktopTrash::ForUser());
  s.takes.playback = platform::MakeSystemPlayback(eventLog);
  s.takes.shell = s.shell;
  s.takes.messageBox = messageBox;
  s.takes.store = store;
  return s;
}

} // namespace corbelle
