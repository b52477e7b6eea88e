#include "support/PrivatePulse.h"

#include <alsa/asoundlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corbelle::test {

namespace {

constexpr int kAnswerTimeoutMs = 15000;

std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

PrivatePulse::PrivatePulse(Options options) : options_(options) {}

PrivatePulse::~PrivatePulse() { Stop(); }

bool PrivatePulse::Start(std::string* error) {
  if (Running()) return true;
  std::string pattern = (std::filesystem::temp_directory_path() / "corbelle-pulse-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    if (error) *error = "cannot create a temporary directory";
    return false;
  }
  dir_ = pattern;
  server_ = "unix:" + dir_ + "/native";
  if (!WriteFiles(error) || !Spawn(error)) {
    Stop();
    return false;
  }
  SetEnvironment("PULSE_SERVER", server_);
  SetEnvironment("PULSE_CLIENTCONFIG", dir_ + "/client.conf");
  SetEnvironment("PULSE_COOKIE", dir_ + "/cookie");
  if (!WaitUntilAnswering()) {
    if (error) *error = "the daemon does not answer; its log:\n" + Log();
    Stop();
    return false;
  }
  // ALSA reads its configuration once per process; the default device follows a running sound
  // server only if it reads it again now.
  snd_config_update_free_global();
  return true;
}

bool PrivatePulse::WriteFiles(std::string* error) {
  std::filesystem::create_directories(dir_ + "/home");
  std::filesystem::create_directories(dir_ + "/runtime");
  std::ofstream script(dir_ + "/daemon.pa");
  script << "load-module module-null-sink sink_name=corbelle_null\n"
         << "load-module module-sine-source source_name=corbelle_sine frequency="
         << options_.sineFrequency << " rate=" << options_.rate << "\n"
         << "set-default-source corbelle_sine\n"
         << "set-default-sink corbelle_null\n"
         << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << dir_
         << "/native\n";
  std::ofstream client(dir_ + "/client.conf");
  client << "autospawn = no\n";
  if (!script || !client) {
    if (error) *error = "cannot write the daemon's files in " + dir_;
    return false;
  }
  return true;
}

bool PrivatePulse::Spawn(std::string* error) {
  const std::string script = dir_ + "/daemon.pa";
  const std::string log = dir_ + "/daemon.log";
  std::vector<std::string> env = {"HOME=" + dir_ + "/home",
                                  "XDG_RUNTIME_DIR=" + dir_ + "/runtime",
                                  "XDG_CONFIG_HOME=" + dir_ + "/home",
                                  "PULSE_RUNTIME_PATH=" + dir_ + "/runtime",
                                  "PULSE_STATE_PATH=" + dir_ + "/home",
                                  "PATH=/usr/bin:/bin"};
  std::vector<std::string> args = {"pulseaudio",
                                   "-n",
                                   "--daemonize=no",
                                   "--exit-idle-time=-1",
                                   "--disallow-exit",
                                   "--use-pid-file=no",
                                   "--log-target=stderr",
                                   "-F",
                                   script};
  // Built before the fork: the child of a threaded process may only make async-signal-safe calls.
  std::vector<char*> argv = NullTerminated(args);
  std::vector<char*> envp = NullTerminated(env);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    if (error) *error = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // A test killed on a timeout must not leave its daemon running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    execve("/usr/bin/pulseaudio", argv.data(), envp.data());
    _exit(127);
  }
  return true;
}

bool PrivatePulse::WaitUntilAnswering() const {
  const std::string probe = "pactl --server=" + server_ + " info >/dev/null 2>&1";
  for (int waited = 0; waited < kAnswerTimeoutMs; waited += 100) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) return false; // it died on the way
    if (std::system(probe.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void PrivatePulse::Stop() {
  Reap(SIGTERM, 3000);
  RestoreEnvironment();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

void PrivatePulse::Kill() { Reap(SIGKILL, 0); }

void PrivatePulse::Reap(int signal, int graceMs) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  for (int waited = 0;; waited += 20) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (waited >= graceMs) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

void PrivatePulse::SetEnvironment(const std::string& name, const std::string& value) {
  if (!savedEnvironment_.contains(name)) {
    const char* old = std::getenv(name.c_str());
    savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

void PrivatePulse::RestoreEnvironment() {
  for (const auto& [name, value] : savedEnvironment_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  savedEnvironment_.clear();
}

std::string PrivatePulse::Log() const {
  std::ifstream in(dir_ + "/daemon.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace corbelle::test
