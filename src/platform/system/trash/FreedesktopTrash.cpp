/*
 * Moves a file into the trash in steps that can each be undone. Move resolves the path, has
 * PlaceFor choose the home trash or one on the file's own volume by comparing device numbers, and
 * has Reserve claim a free name by writing the info file. Only then does the file itself go under
 * files/, by rename or by copy and unlink, so the info is there before the file. A later failure
 * removes the info again, and each step that fails puts its cause in reason.
 */
#include "platform/system/trash/FreedesktopTrash.h"

#include "platform/system/trash/TrashInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace corbelle::platform {

namespace {

std::string Error() { return std::strerror(errno); }

// Gives "/" for "/a" and also for a name without a slash, so Absolute handles such a name before
// calling it.
std::string Parent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// "take.wav" as the n-th of its name in the trash: "take.2.wav".
std::string Numbered(const std::string& name, int n) {
  if (n == 1) return name;
  // The last dot counts, so "a.tar.gz" becomes "a.tar.2.gz"; a leading dot starts no extension, so
  // ".profile" becomes ".profile.2".
  const auto dot = name.find_last_of('.');
  // Appended step by step: GCC 12 at -O3 takes the concatenations for an overlap.
  const bool noExtension = dot == std::string::npos || dot == 0;
  std::string numbered = noExtension ? name : name.substr(0, dot);
  numbered.append(".").append(std::to_string(n));
  if (!noExtension) numbered.append(name, dot, std::string::npos);
  return numbered;
}

// Creates the folder and any missing above it, for the user alone.
bool MakeFolders(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // The recursion climbs until it meets something that exists, then creates the folders on the way
  // back down.
  if (path != "/" && !MakeFolders(Parent(path))) return false;
  // EEXIST counts as success because another process may create the folder between the stat and
  // the mkdir.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The path with its folder's links resolved (the file itself, perhaps a link, stays as it is).
std::optional<std::string> Absolute(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  const std::string folder = path.find('/') == std::string::npos ? "." : Parent(path);
  // Only the folder goes through realpath; resolving the whole path would trash a link's target
  // instead of the link.
  if (realpath(folder.c_str(), resolved.data()) == nullptr) return std::nullopt;
  const std::string base = resolved.data();
  return (base == "/" ? "" : base) + "/" + BaseName(path);
}

// The highest folder above path on the same filesystem: the volume's mount point.
std::string TopOf(const std::string& path, dev_t device) {
  // For "/mnt/usb/a/take.wav" it starts at "/mnt/usb/a", climbs to "/mnt/usb", and stops there
  // when "/mnt" has another device number.
  std::string top = Parent(path);
  while (top != "/") {
    struct stat st {};
    const std::string up = Parent(top);
    if (stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure, or the loop could run forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Copies a plain file to a new name, on the disk before it returns true.
bool CopyFile(const std::string& from, const std::string& to, std::string& reason) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = in < 0 ? Error() : "it is not a plain file";
    if (in >= 0) close(in);
    return false;
  }
  // O_EXCL makes the open fail if the name exists; out is then negative, and the cleanup below
  // leaves that other file alone.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  bool ok = out >= 0;
  std::array<char, 1 << 16> buffer{};
  off_t copied = 0;
  while (ok) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, std::string(buffer.data(), static_cast<std::size_t>(n)));
    copied += n;
  }
  // The times are set after the last write, which would change the modification time again, and
  // before fsync, so that they reach the disk with the data.
  const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
  // A byte count other than the size at the start means the file changed during the copy, so the
  // copy is not accepted.
  ok = ok && copied == st.st_size && futimens(out, times.data()) == 0 && fsync(out) == 0;
  if (!ok) reason = Error();
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  if (!ok && out >= 0) unlink(to.c_str());
  return ok;
}

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

} // namespace

FreedesktopTrash::FreedesktopTrash(std::string homeTrash, uid_t uid, LocalTime localTime)
    : homeTrash_(std::move(homeTrash)), uid_(uid), localTime_(std::move(localTime)) {}

FreedesktopTrash FreedesktopTrash::ForUser() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is ignored just like an unset one.
  std::string folder = data != nullptr && *data == '/'
                           ? std::string(data)
                           : std::string(home ? home : "") + "/.local/share";
  return FreedesktopTrash(folder + "/Trash", getuid(), &Now);
}

bool FreedesktopTrash::Move(const std::string& path, std::string& reason) {
  struct stat st {};
  const auto absolute = Absolute(path);
  // lstat describes a link itself, so st_dev is the device of what will be renamed, not of the
  // link's target.
  if (!absolute || lstat(absolute->c_str(), &st) != 0) {
    reason = "cannot find " + path + " (" + Error() + ")";
    return false;
  }
  const auto place = PlaceFor(*absolute, st.st_dev, reason);
  if (!place) return false;
  const auto name = Reserve(*place, BaseName(*absolute), reason);
  if (!name) return false;
  const std::string target = place->folder + "/files/" + *name;
  if (rename(absolute->c_str(), target.c_str()) == 0) return true;
  // Kept at once, since later calls may overwrite errno.
  const int error = errno;
  std::string why = Error();
  // Two mounts of one filesystem: the same device, but no rename between them.
  if (error == EXDEV && CopyFile(*absolute, target, why)) {
    // The original goes only after the copy is complete; if it cannot be removed, the copy is
    // deleted so the file does not end up in both places.
    if (unlink(absolute->c_str()) == 0) return true;
    why = Error();
    unlink(target.c_str());
  }
  // Gives the reserved name back; otherwise the trash would hold info for a file that never
  // arrived.
  unlink((place->folder + "/info/" + *name + ".trashinfo").c_str());
  reason = "cannot move " + path + " to the trash (" + why + ")";
  return false;
}

std::optional<FreedesktopTrash::Place>
FreedesktopTrash::PlaceFor(const std::string& path, dev_t device, std::string& reason) const {
  struct stat home {};
  // The home trash is made even for a file on another volume, because its device number decides
  // the choice below.
  if (!MakeFolders(homeTrash_) || stat(homeTrash_.c_str(), &home) != 0) {
    reason = "cannot make the trash folder " + homeTrash_ + " (" + Error() + ")";
    return std::nullopt;
  }
  if (home.st_dev == device) return Place{homeTrash_, path};
  const std::string top = TopOf(path, device);
  const auto folder = VolumeTrash(top, reason);
  if (!folder) return std::nullopt;
  // A volume's trash names its files relative to the volume, which may be mounted elsewhere.
  return Place{*folder, top == "/" ? path.substr(1) : path.substr(top.size() + 1)};
}

std::optional<std::string> FreedesktopTrash::VolumeTrash(const std::string& top,
                                                         std::string& reason) const {
  // Empty for the root, so the joined paths begin with one slash instead of two.
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(uid_);
  struct stat st {};
  // The administrator's shared trash: a sticky folder (not a link), a folder per user inside.
  if (lstat((base + "/.Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_ISVTX) != 0) {
    const std::string mine = base + "/.Trash/" + uid;
    // MakeFolders follows links and accepts them; the lstat after it insists on a real folder
    // owned by uid_, else the search goes on to the user's own .Trash-$uid.
    if (MakeFolders(mine) && lstat(mine.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == uid_)
      return mine;
  }
  const std::string own = base + "/.Trash-" + uid;
  if (MakeFolders(own) && lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid_)
    return own;
  reason = "the file is on another filesystem (" + top +
           ") that has no trash for you, and none could be made there";
  return std::nullopt;
}

// A name free in the trash, taken by creating its info file, which then holds the info.
std::optional<std::string> FreedesktopTrash::Reserve(const Place& place, const std::string& name,
                                                     std::string& reason) const {
  if (!MakeFolders(place.folder + "/files") || !MakeFolders(place.folder + "/info")) {
    reason = "cannot make the trash folder " + place.folder + " (" + Error() + ")";
    return std::nullopt;
  }
  const std::string text = TrashInfo::Text(place.infoPath, localTime_());
  for (int n = 1;; ++n) {
    const std::string candidate = Numbered(name, n);
    const std::string info = place.folder + "/info/" + candidate + ".trashinfo";
    // O_EXCL makes checking and claiming the name one step, so two programs trashing "take.wav" at
    // once get different names.
    const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      reason = "cannot write the trash's info " + info + " (" + Error() + ")";
      return std::nullopt;
    }
    struct stat st {};
    // A file may lie under files/ without its info; renaming onto it would replace it, so the
    // claim is dropped and the next number tried.
    const bool taken = lstat((place.folder + "/files/" + candidate).c_str(), &st) == 0;
    const bool written = !taken && WriteAll(fd, text) && fsync(fd) == 0;
    // Taken before close and unlink, which may change errno.
    const std::string why = Error();
    close(fd);
    if (written) return candidate;
    unlink(info.c_str());
    if (!taken) {
      reason = "cannot write the trash's info " + info + " (" + why + ")";
      return std::nullopt;
    }
  }
}

} // namespace corbelle::platform
