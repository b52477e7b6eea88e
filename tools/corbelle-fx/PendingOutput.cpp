#include "corbelle-fx/PendingOutput.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace corbelle::fx {

namespace {

// What an interruption removes. A signal handler may only call functions like unlink, so the
// names wait in fixed buffers, each counted only once it is complete.
struct Leftover {
  char name[PATH_MAX] = {};
  volatile std::sig_atomic_t set = 0;

  void Arm(const std::string& path) {
    set = 0;
    if (path.size() >= sizeof name) return;
    std::memcpy(name, path.c_str(), path.size() + 1);
    set = 1;
  }
  void Disarm() { set = 0; }
  void Remove() const {
    if (set != 0) ::unlink(name);
  }
};
Leftover gTemporary, gCreated;

extern "C" void RemoveLeftovers(int signal) {
  gTemporary.Remove();
  gCreated.Remove();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

} // namespace

void PendingOutput::CleanUpOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    std::signal(signal, RemoveLeftovers);
}

PendingOutput::~PendingOutput() {
  gTemporary.Disarm();
  gCreated.Disarm();
}

bool PendingOutput::Create(std::string& error) {
  replacement_ = files_.Replace(target_, error);
  if (!replacement_) return false;
  if (const auto temporary = replacement_->TemporaryName(); !temporary.empty())
    gTemporary.Arm(temporary);
  if (const auto made = replacement_->MadeToHold(); !made.empty()) gCreated.Arm(made);
  return true;
}

std::string PendingOutput::Written() const {
  return replacement_->Committed() ? std::string() : replacement_->WrittenName();
}

bool PendingOutput::Commit(std::string& error) {
  // From here the name is the finished file's, which an interruption must leave.
  gCreated.Disarm();
  if (!replacement_->Commit(error)) return false;
  gTemporary.Disarm();
  return true;
}

} // namespace corbelle::fx
