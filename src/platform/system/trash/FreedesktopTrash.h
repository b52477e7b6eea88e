#pragma once

#include "platform/system/trash/Trash.h"

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace corbelle::platform {

// The freedesktop trash: a file on the home folder's filesystem goes to $XDG_DATA_HOME/Trash
// (~/.local/share/Trash), one on another filesystem to that volume's trash at its top folder
// ($topdir/.Trash/$uid where the administrator made a sticky .Trash, else $topdir/.Trash-$uid);
// each under files/ with its info under info/. A file is renamed into the trash; where the rename
// cannot cross a mount of the same filesystem, it is copied and removed only once the copy is
// complete on the disk. Where the volume has no trash of the user's, the move is refused.
class FreedesktopTrash final : public Trash {
public:
  using LocalTime = std::function<std::tm()>;

  // homeTrash: the home trash's folder; uid: whose volume trashes are used; localTime: the
  // deletion time written into the info.
  FreedesktopTrash(std::string homeTrash, uid_t uid, LocalTime localTime);
  // The user's trash, from XDG_DATA_HOME or HOME, and the clock.
  static FreedesktopTrash ForUser();

  bool Move(const std::string& path, std::string& reason) override;

private:
  struct Place {
    std::string folder;   // the trash: files/ and info/ below it
    std::string infoPath; // the original path as the info gives it
  };

  std::optional<Place> PlaceFor(const std::string& path, dev_t device, std::string& reason) const;
  std::optional<std::string> VolumeTrash(const std::string& top, std::string& reason) const;
  std::optional<std::string> Reserve(const Place& place, const std::string& name,
                                     std::string& reason) const;

  std::string homeTrash_;
  uid_t uid_;
  LocalTime localTime_;
};

} // namespace corbelle::platform
