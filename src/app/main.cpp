#include "app/AppCommandLine.h"
#include "app/AppPlatform.h"
#include "app/Form1.h"
#include "options/CommandLine.h"
#include "platform/system/file/PosixFileSystem.h"
#include "remote/RemoteCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>

#include <iostream>

#ifndef CORBELLE_SITE_NAME
#error "CORBELLE_SITE_NAME comes from the build settings"
#endif

namespace {

// corbelle --start and the others: one call to the running window, with no window of its own.
int SendToWindow(int argc, char* argv[], const corbelle::AppCommandLine& options) {
  const QCoreApplication app(argc, argv);
  std::vector<std::string> arguments;
  if (options.command == corbelle::AppCommandLine::Command::Marker)
    arguments.push_back(options.markerText);
  std::string why;
  const int status = corbelle::RemoteCommand::Send(
      *corbelle::AppPlatform::Remote(), corbelle::AppCommandLine::RemoteMethod(options.command),
      arguments, why);
  if (status != corbelle::RemoteCommand::kDone) std::cerr << "corbelle: " << why << "\n";
  return status;
}

} // namespace

int main(int argc, char* argv[]) {
  // Read before the QApplication, which ends the program where there is no display.
  std::string error;
  const auto options = corbelle::AppCommandLine::Parse(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), error);
  if (!options) {
    std::cerr << corbelle::AppCommandLine::UsageMessage(error);
    return corbelle::options::CommandLine::kUsageExit;
  }
  using Command = corbelle::AppCommandLine::Command;
  if (options->command == Command::Help) {
    std::cout << corbelle::AppCommandLine::HelpText();
    return 0;
  }
  if (options->command == Command::Version) {
    std::cout << "corbelle " CORBELLE_VERSION "\n";
    return 0;
  }

  if (corbelle::AppCommandLine::RemoteMethod(options->command))
    return SendToWindow(argc, argv, *options);

  // Before the window: the display's shared buffers are files under the same limit.
  corbelle::platform::PosixFileSystem::FailWritesPastSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Corbelle");
  QApplication::setDesktopFileName("corbelle");
  QApplication::setWindowIcon(QIcon(":/corbelle.svg"));
  // The closing question is the last thing a user sees; the window itself decides when to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationVersion(CORBELLE_VERSION);

  // Started again: the running window is raised, and no second one records from the same device.
  auto remote = corbelle::AppPlatform::Remote();
  std::string none;
  if (corbelle::RemoteCommand::Send(*remote, "ShowWindow", {}, none) ==
      corbelle::RemoteCommand::kDone)
    return 0;
  auto services = corbelle::AppPlatform::Build();
  services.remote = remote;
  if (options->resetSettings) services.settings->Reset();
  services.siteName = CORBELLE_SITE_NAME;
  services.siteUrl = CORBELLE_SITE_URL;
  corbelle::Form1 form(std::move(services));
  form.show();
  return QApplication::exec();
}
