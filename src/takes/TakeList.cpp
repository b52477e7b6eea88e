/*
 * Builds the list of takes from a folder and changes their files. Refresh groups the file names
 * with TakeGroups, adds sizes, dates and decoded lengths, sorts the takes and puts them in takes_.
 * Rename and Delete work from the Take they are given and touch only the disk, so takes_ shows
 * their effect after the next Refresh.
 */
#include "takes/TakeList.h"

#include "encoder/FileType.h"
#include "takes/TakeGroups.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace corbelle {

namespace {

// The four-iterator std::equal compares the lengths too, and order counts: the same takes in
// another order are a change.
bool SameTakes(const std::vector<Take>& a, const std::vector<Take>& b) {
  const auto key = [](const Take& t) {
    return std::tie(t.parts, t.labels, t.date, t.bytes, t.frames, t.unreadable, t.recording);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const Take& x, const Take& y) { return key(x) == key(y); });
}

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

} // namespace

TakeList::TakeList(std::shared_ptr<platform::Folder> folder,
                   std::shared_ptr<platform::SoundDecoder> decoder,
                   std::shared_ptr<platform::Trash> trash)
    : folder_(std::move(folder)), decoder_(std::move(decoder)), trash_(std::move(trash)) {}

// A probe is used again while size and time match and it holds a rate or a reason. A new map entry
// has neither, so it is always read. The returned reference points into probes_, where std::map
// keeps it valid while other files are added.
const TakeList::Probe& TakeList::ProbeOf(const std::string& path,
                                         const platform::Folder::Entry& entry) {
  Probe& probe = probes_[path];
  if (probe.bytes == entry.bytes && probe.modified == entry.modified &&
      (probe.info.rate != 0 || !probe.reason.empty()))
    return probe;
  probe = Probe{entry.bytes, entry.modified, {}, {}};
  if (auto reader = decoder_->Open(path, probe.reason)) probe.info = reader->Info();
  return probe;
}

bool TakeList::Refresh(const std::string& folder, const std::string& recordingFile) {
  std::map<std::string, platform::Folder::Entry> entries;
  std::vector<std::string> sounds;
  for (const auto& entry : folder_->Files(folder)) {
    entries[entry.name] = entry;
    // Every entry was stored above whatever its type, so that the label files can be found by name
    // below.
    if (FileType::OfName(entry.name)) sounds.push_back(entry.name);
  }
  std::vector<Take> takes;
  for (const TakeGroups::Group& group : TakeGroups::Of(sounds)) {
    Take take;
    take.folder = folder;
    take.name = group.name;
    take.type = FileType::OfName(group.name)->name;
    if (const auto labels = entries.find(TakeGroups::LabelName(group.name));
        labels != entries.end())
      take.labels = folder + "/" + labels->first;
    for (const std::string& part : group.parts) {
      const std::string path = folder + "/" + part;
      const auto& entry = entries[part];
      take.parts.push_back(path);
      take.bytes += entry.bytes;
      // Size 1 means the first part was just added, so later parts leave the date alone.
      if (take.parts.size() == 1) take.date = entry.modified;
      // One part being written marks the whole take: the loop below then probes nothing, and rate
      // and frames stay 0, which TakePlayer::Play refuses.
      if (path == recordingFile) take.recording = true;
    }
    // Read once it is written: a file being written has no length yet.
    for (std::size_t i = 0; i < take.parts.size() && !take.recording; ++i) {
      const Probe& probe = ProbeOf(take.parts[i], entries[group.parts[i]]);
      // The first part with a reason gives the take's; the parts after it are still probed and
      // counted.
      if (!probe.reason.empty() && take.unreadable.empty()) take.unreadable = probe.reason;
      if (i == 0) {
        take.rate = probe.info.rate;
        take.channels = probe.info.channels;
      }
      take.frames += probe.info.frames;
    }
    takes.push_back(std::move(take));
  }
  std::stable_sort(takes.begin(), takes.end(), [](const Take& a, const Take& b) {
    return a.date != b.date ? a.date > b.date : a.name < b.name;
  });
  // Forgets the files that are gone.
  std::erase_if(probes_, [&](const auto& probe) {
    // entries covers this folder alone, so probes of other folders are left as they are. The + 1
    // steps over the "/".
    return Folder(probe.first) == folder &&
           entries.count(probe.first.substr(folder.size() + 1)) == 0;
  });
  // Must come before the move, while takes_ still holds the old list.
  const bool changed = !SameTakes(takes, takes_);
  takes_ = std::move(takes);
  return changed;
}

bool TakeList::Rename(const Take& take, const std::string& newName, std::string& reason) {
  if (take.recording) {
    reason = "it is being recorded";
    return false;
  }
  std::string name = newName;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    reason = "a name may not be empty or hold a \"/\"";
    return false;
  }
  // "song" for "take.wav" becomes "song.wav".
  if (!FileType::OfName(name)) name += take.name.substr(take.name.find_last_of('.'));
  TakeGroups::Group group{take.name, {}};
  // PartAs wants bare file names: it compares the first part with the take's name to see whether
  // that part kept the chosen name.
  for (const std::string& part : take.parts)
    group.parts.push_back(part.substr(part.find_last_of('/') + 1));
  std::vector<std::pair<std::string, std::string>> moves;
  for (std::size_t i = 0; i < group.parts.size(); ++i)
    moves.emplace_back(take.parts[i], take.folder + "/" + TakeGroups::PartAs(group, i + 1, name));
  if (!take.labels.empty())
    moves.emplace_back(take.labels, take.folder + "/" + TakeGroups::LabelName(name));
  // Every target is looked at before the first move, so a name already taken leaves all files as
  // they were. A file that keeps its name is passed over, or it would clash with itself.
  for (const auto& [from, to] : moves)
    if (from != to && folder_->Exists(to)) {
      reason = to + " exists already";
      return false;
    }
  for (std::size_t done = 0; done < moves.size(); ++done) {
    const auto& [from, to] = moves[done];
    if (from == to || folder_->Rename(from, to, reason)) continue;
    reason = "cannot rename " + from + " (" + reason + ")";
    // Back to the names they had, so the take stays whole under one name.
    for (std::size_t back = done; back-- > 0;) {
      std::string ignored;
      folder_->Rename(moves[back].second, moves[back].first, ignored);
    }
    return false;
  }
  return true;
}

bool TakeList::Delete(const Take& take, std::string& reason) {
  if (take.recording) {
    reason = "it is being recorded";
    return false;
  }
  // Files moved before a failure stay in the trash; nothing is put back.
  for (const std::string& file : take.Files())
    if (!trash_->Move(file, reason)) return false;
  return true;
}

} // namespace corbelle
