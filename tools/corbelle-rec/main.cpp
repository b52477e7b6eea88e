// corbelle-rec OUTPUT [options]: the recorder on the command line, with no display.
#include "corbelle-rec/InputSelection.h"
#include "corbelle-rec/RecOptions.h"
#include "corbelle-rec/RecSession.h"
#include "engine/RecordingEngine.h"
#include "options/FormatFit.h"
#include "platform/audio/wavein/SystemCapture.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/resampler/SpeexResampler.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/desktop/inhibit/DBusInhibitor.h"
#include "platform/desktop/msgbox/TerminalMessageBox.h"
#include "platform/desktop/remote/DBusRemoteBus.h"
#include "platform/desktop/window/QtWindowSystem.h"
#include "platform/system/clock/SystemClock.h"
#include "platform/system/eventlog/SyslogEventLog.h"
#include "platform/system/file/PosixFileSystem.h"
#include "platform/system/keys/QtTerminalKeys.h"
#include "platform/system/signals/QtStopSignals.h"
#include "platform/system/terminal/PosixTerminal.h"
#include "remote/RemoteRecorder.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <optional>

#include <unistd.h>

#ifndef CORBELLE_VERSION
#error "CORBELLE_VERSION comes from the build settings"
#endif

namespace {

using namespace corbelle;

constexpr int kStatusTicksMs = 100;
// How often the remote interface's properties are compared with what it last announced.
constexpr int kRemoteTicksMs = 250;

// The program's composition root: the window's backends, less everything that draws. Posted
// messages reach the capture's hidden window through QCoreApplication's event loop; boxes become
// lines on standard error. A take keeps the machine awake as the window's does, through the same
// portal or login manager; without a bus it records all the same, the event log saying so.
std::unique_ptr<RecordingEngine> BuildEngine(const std::shared_ptr<platform::Terminal>& terminal,
                                             const rec::RecOptions* options) {
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto eventLog = std::make_shared<platform::SyslogEventLog>();
  const auto files = std::make_shared<platform::PosixFileSystem>();
  auto capture = platform::MakeSystemCapture(windows, eventLog);
  const auto acm = platform::MakeCodecAcm();
  auto encoder = std::make_unique<EncoderWAV>(files, acm);
  if (options) {
    const auto format = platform::CodecFormats::Record(options->output).Serialize();
    encoder->SetFormat(format.data(), static_cast<std::int32_t>(format.size()), "", "");
  }
  // The file's extension chooses its type, as in the window; --format its codec's setting.
  auto fileTypes = std::make_unique<FileTypeEncoder>(
      std::move(encoder),
      std::make_unique<SoundFileEncoder>(files, acm, platform::MakeSoundFileWriter(acm)));
  if (options) options::FormatFit::Choose(options->effects.format, options->type, *fileTypes);
  auto engine = std::make_unique<RecordingEngine>(
      std::make_unique<WaveInRecorder>(
          WaveInRecorderPlatform{capture.waveIn, capture.mixer, windows, eventLog,
                                 std::make_shared<platform::TerminalMessageBox>(terminal)}),
      std::move(fileTypes), eventLog);
  // Each further input of a take is a capture of its own: its line chosen on its own, the first
  // input's and the desktop's left as they are.
  engine->UseFurtherInputs(
      FurtherInputs{[windows, eventLog, terminal] {
                      auto own = platform::MakeSystemCapture(windows, eventLog);
                      return std::make_unique<WaveInRecorder>(WaveInRecorderPlatform{
                          own.waveIn, own.mixer, windows, eventLog,
                          std::make_shared<platform::TerminalMessageBox>(terminal)});
                    },
                    &platform::SpeexResampler::Make});
  engine->Take().KeepAwakeWith(std::make_shared<platform::DBusInhibitor>(
      [] { return QDBusConnection::sessionBus(); }, [] { return QDBusConnection::systemBus(); },
      eventLog));
  return engine;
}

int Record(const rec::RecOptions& options) {
  auto terminal = std::make_shared<platform::PosixTerminal>();
  platform::QtStopSignals stopSignals;
  // A pipe no program reads holds the take's start or its writes; a stop ends that wait too.
  platform::PosixFileSystem::EndWaitsWhen([&stopSignals] { return stopSignals.Requested(); });
  auto engine = BuildEngine(terminal, &options);
  // Where a split take looks for an earlier take's parts.
  engine->Recording().UseFiles(std::make_shared<platform::PosixFileSystem>());
  rec::RecSession session(*engine, stopSignals, *terminal,
                          std::make_shared<platform::SystemClock>());
  session.OnFinished([](int status) { QCoreApplication::exit(status); });
  platform::QtTerminalKeys keys;
  session.MarkOnKeys(keys);
  // The window's interface under a name of this process's own, while the take runs; a Stop is
  // the stop a signal asks for. Without a session bus the take records as it would anyway.
  platform::DBusRemoteBus bus([] { return QDBusConnection::sessionBus(); });
  RemoteActions actions;
  actions.stop = [&session] { session.RequestStop("stopped by a remote call"); };
  actions.addMarker = [&engine](const std::string& text) {
    return engine->Recording().AddMarker(text) ? std::string() : std::string("no take runs");
  };
  actions.markers = [&engine] {
    return static_cast<std::int64_t>(engine->Recording().Markers().MarkerCount());
  };
  RemoteRecorder remote(bus, *engine, std::move(actions));
  session.OnStateChanged([&remote](RecordingState state, const std::string& warning) {
    remote.StateChanged(state, warning);
  });
  if (const auto status = session.Begin(options.settings)) return *status;
  QTimer status;
  QObject::connect(&status, &QTimer::timeout, [&session] { session.Tick(); });
  if (session.ShowsStatus()) status.start(kStatusTicksMs);
  QTimer remoteTicks;
  if (remote.Serve(Recorder1::RecBusName(static_cast<long>(getpid()))).empty()) {
    QObject::connect(&remoteTicks, &QTimer::timeout, [&remote] { remote.Refresh(); });
    remoteTicks.start(kRemoteTicksMs);
  }
  return QCoreApplication::exec();
}

int ListDevices() {
  auto terminal = std::make_shared<platform::PosixTerminal>();
  auto engine = BuildEngine(terminal, nullptr);
  rec::InputSelection selection(engine->Input());
  selection.Refresh();
  std::cout << selection.List();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // A file size limit then makes a write fail with a message, not end the program.
  platform::PosixFileSystem::FailWritesPastSizeLimit();
  // A reader that went away ends the take with the write error, the take finished before it.
  platform::PosixFileSystem::FailWritesIntoClosedPipes();
  std::string error;
  const auto options = rec::RecOptions::Parse(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), error);
  if (!options) {
    std::cerr << rec::RecOptions::UsageMessage(error);
    return rec::RecSession::kUsage;
  }
  using Command = rec::RecOptions::Command;
  switch (options->command) {
  case Command::Help:
    std::cout << rec::RecOptions::HelpText();
    return 0;
  case Command::Version:
    std::cout << "corbelle-rec " CORBELLE_VERSION "\n";
    return 0;
  case Command::ListDevices:
  case Command::Record:
    break;
  }
  // The event loop alone: no display, no platform plugin.
  QCoreApplication app(argc, argv);
  return options->command == Command::ListDevices ? ListDevices() : Record(*options);
}
