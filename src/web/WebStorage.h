#pragma once
// The game's files that outlive the page (the settings): a folder of the
// in-memory file system kept in the browser's IndexedDB. It is read back
// once before the game starts and written back after every change, one
// write at a time, so a reload or a closed tab keeps what was saved.

#include <string>

namespace flume::web {

class PersistentFolder {
 public:
  // Mounts `folder` and starts reading it back from IndexedDB.
  explicit PersistentFolder(std::string folder);
  const std::string& folder() const { return folder_; }
  // True once the stored files are back (or there were none to read).
  bool ready() const;
  // Writes the folder back to IndexedDB; a call during a write queues one more.
  void Save();

 private:
  std::string folder_;
};

}  // namespace flume::web
