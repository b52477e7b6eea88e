#pragma once

#include "platform/codecs/decoder/SoundDecoder.h"
#include "platform/system/folder/Folder.h"
#include "platform/system/trash/Trash.h"
#include "takes/Take.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// The takes of the recordings folder, newest first, as the folder is now: each sound file of a
// type the recorder writes, a split take as one, with its length and type read by the decoder
// (once for each file as it is; again only when it changed). Rename and delete take a take's
// parts and label file together, and never touch the take being recorded.
class TakeList {
public:
  TakeList(std::shared_ptr<platform::Folder> folder,
           std::shared_ptr<platform::SoundDecoder> decoder, std::shared_ptr<platform::Trash> trash);

  // Reads the folder again; recordingFile is the file being written now, or "". True when the
  // list is not what it was.
  bool Refresh(const std::string& folder, const std::string& recordingFile);
  const std::vector<Take>& Takes() const { return takes_; }

  // Renames the take to newName (the take's extension added where it has none), its parts and
  // label file alike; all or none. False, with the reason, where it cannot.
  bool Rename(const Take& take, const std::string& newName, std::string& reason);
  // Moves the take's files to the trash; stops at the first that cannot go, with the reason.
  bool Delete(const Take& take, std::string& reason);

private:
  struct Probe {
    std::int64_t bytes = 0;
    std::time_t modified = 0;
    platform::SoundInfo info;
    std::string reason;
  };

  const Probe& ProbeOf(const std::string& path, const platform::Folder::Entry& entry);

  std::shared_ptr<platform::Folder> folder_;
  std::shared_ptr<platform::SoundDecoder> decoder_;
  std::shared_ptr<platform::Trash> trash_;
  std::map<std::string, Probe> probes_;
  std::vector<Take> takes_;
};

} // namespace corbelle
