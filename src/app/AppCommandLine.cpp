/*
 * Turns the program's arguments into an AppCommandLine: the command to carry out, the marker's
 * text and whether to reset the settings. Parse first drops what belongs to Qt, then hands the
 * rest to a parser built by Declare, whose handlers write straight into the object being filled.
 * One table of remote commands feeds both the declared options and RemoteMethod, so an option and
 * the call it stands for are kept in the same row. The help text comes from the same declarations.
 */
#include "app/AppCommandLine.h"

#include "options/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace corbelle {

namespace {

constexpr const char* kProgram = "corbelle";
constexpr const char* kSynopsis = "[--reset-settings] [Qt's options]\n"
                                  "       corbelle --start | --stop | --toggle | --marker [TEXT]\n"
                                  "       corbelle --help | --version";

// The commands sent to the running window, each with its call of the remote interface.
struct RemoteRow {
  AppCommandLine::Command command;
  const char* option;
  // RemoteMethod returns this pointer as it is; it points to a string literal, so it stays valid
  // for the whole run.
  const char* method;
  const char* help;
};
constexpr RemoteRow kRemoteCommands[] = {
    {AppCommandLine::Command::Start, "--start", "Start",
     "start a take in the running window, as its Start button does"},
    {AppCommandLine::Command::Stop, "--stop", "Stop", "stop the running window's take"},
    {AppCommandLine::Command::Toggle, "--toggle", "Toggle",
     "start a take in the running window, or stop the one it records"},
    {AppCommandLine::Command::Marker, "--marker", "AddMarker",
     "put a marker with the text (or none) into the running window's take"},
};

// The options QApplication and its X11 platform take out of argv, with one dash or two.
constexpr std::array<std::string_view, 16> kQtValueOptions = {
    "display",         "geometry",           "icon",          "name",
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "title",         "visual"};
// These take no value, so the argument after them is kept. The array sizes must match the number
// of names: a spare element would be an empty name, which equals what QtName returns for a plain
// argument and would make WithoutQtOptions drop it.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "testability"};

bool Contains(const auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The option's name without its dashes and value ("--style=Fusion" is "style"); empty for an
// argument that is no option.
std::string_view QtName(std::string_view argument) {
  // A lone "-" is too short to be an option and gives the empty name too.
  if (argument.size() < 2 || argument.front() != '-') return {};
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument.substr(0, argument.find('='));
}

// The arguments with Qt's options and their values left out.
std::vector<const char*> WithoutQtOptions(std::span<const char* const> args) {
  std::vector<const char*> ours;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view argument = args[i];
    // From "--" on, everything is passed through untouched, the "--" included, so a later argument
    // that looks like a Qt option is not removed.
    if (argument == "--") {
      ours.insert(ours.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    const std::string_view name = QtName(argument);
    if (Contains(kQtFlags, name)) continue;
    if (Contains(kQtValueOptions, name)) {
      // "-style Fusion --stop" skips two arguments and leaves "--stop"; "-style=Fusion" carries
      // its value and skips one. If the value is missing at the end, i merely passes the size and
      // the loop ends.
      if (argument.find('=') == std::string_view::npos) ++i; // the value follows
      continue;
    }
    ours.push_back(args[i]);
  }
  return ours;
}

// The handlers keep a reference to o, so o must outlive the returned parser.
options::CommandLine Declare(AppCommandLine& o) {
  options::CommandLine line(kProgram, kSynopsis);
  line.Flag({"--reset-settings"}, "start from the default settings, forgetting the remembered ones",
            [&o](std::string_view, std::string_view) {
              o.resetSettings = true;
              return std::string();
            });
  const auto sets = [&o](AppCommandLine::Command command) {
    // The command is captured by value because the handler runs after this call has returned. Each
    // handler overwrites o.command, so the one that runs last decides.
    return [&o, command](std::string_view, std::string_view) {
      o.command = command;
      return std::string();
    };
  };
  for (const RemoteRow& row : kRemoteCommands) {
    if (row.command != AppCommandLine::Command::Marker) {
      line.Flag({row.option}, row.help, sets(row.command));
      continue;
    }
    // The marker is the only remote command with a text, hence its own declaration. The last
    // function rejects arguments that begin with a dash, so that an option following --marker is
    // not taken for its text.
    line.OptionalValue(
        {row.option}, "TEXT", row.help,
        [&o](std::string_view, std::string_view text) {
          o.command = AppCommandLine::Command::Marker;
          o.markerText = std::string(text);
          return std::string();
        },
        [](std::string_view argument) { return !argument.starts_with("-"); });
  }
  line.Flag({"-h", "--help"}, "show this text and exit", sets(AppCommandLine::Command::Help));
  line.Flag({"-v", "--version"}, "show the version and exit",
            sets(AppCommandLine::Command::Version));
  return line;
}

} // namespace

// Gives nullptr for a command without a row in the table, such as Run, Help or Version; Parse
// relies on this to tell remote commands from the others.
const char* AppCommandLine::RemoteMethod(Command command) {
  for (const RemoteRow& row : kRemoteCommands)
    if (row.command == command) return row.method;
  return nullptr;
}

std::optional<AppCommandLine> AppCommandLine::Parse(std::span<const char* const> args,
                                                    std::string& error) {
  AppCommandLine o;
  const auto ours = WithoutQtOptions(args);
  const auto rest = Declare(o).Parse(ours, error);
  if (!rest) return std::nullopt;
  // Leftover arguments are refused when a window would open or a call be sent: "corbelle --stop
  // take.wav" fails and names take.wav. With --help or --version they are ignored.
  if (!rest->empty() && (o.command == Command::Run || RemoteMethod(o.command))) {
    error = "no file or other argument is taken: '" + rest->front() + "'";
    return std::nullopt;
  }
  return o;
}

std::string AppCommandLine::HelpText() {
  // Declare needs an object for its handlers to refer to; nothing is parsed here, so it keeps its
  // defaults.
  AppCommandLine unused;
  return Declare(unused).HelpText(
      "Records sound from an input of the computer into a WAV, FLAC, Ogg Vorbis, Opus\n"
      "or MP3 file, with live effects, level bars, an oscilloscope and a spectrum.\n"
      "The window remembers its choices in $XDG_CONFIG_HOME/corbelle/corbelle.conf;\n"
      "a damaged one is kept as corbelle.conf.bad and what could be read is used.\n"
      "corbelle-rec records the same way with no display. The device list starts with\n"
      "the sound server's device (PipeWire or PulseAudio); CORBELLE_CAPTURE sets the\n"
      "capture backends tried (see the manual page).\n",
      "Qt's own options are passed on to it, among them -platform NAME, -display\n"
      "DISPLAY and -reverse, and so are its variables, such as QT_SCALE_FACTOR.\n"
      "\n"
      "SIGTERM, SIGINT, SIGHUP and a session's logout stop a take as Stop does, and\n"
      "the program quits without asking. SIGUSR1, the M key and --marker drop a marker\n"
      "in the take, kept in its file and in the label file beside it (take.txt).\n"
      "\n"
      "The window serves org.example.corbelle on the session bus; started again, corbelle\n"
      "raises it. --start, --stop, --toggle and --marker send it one call and exit: bind\n"
      "a desktop shortcut to 'corbelle --toggle' (see the manual page).\n"
      "\n"
      "Exit status: 0 the window was closed, or the call was done; 1 no window is\n"
      "running or it refused the call (the reason on standard error); 2 bad command\n"
      "line (nothing is opened).\n");
}

std::string AppCommandLine::UsageMessage(const std::string& error) {
  // No options are declared for this one: the message is made from the program's name, the
  // synopsis and the error alone.
  return options::CommandLine(kProgram, kSynopsis).UsageMessage(error);
}

} // namespace corbelle
