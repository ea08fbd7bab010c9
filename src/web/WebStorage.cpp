/*
 * Copies a folder between memory and IndexedDB with FS.syncfs, whose results arrive later in
 * callbacks. The constructor starts the read, ready() is polled until it ends, and only then does
 * Save() write. The state is shared by the whole page, and constructing another folder resets it.
 */
#include "web/WebStorage.h"

#include <emscripten.h>

namespace flume::web {

namespace {

// The state lives on the JS side (Module.flumeStore), where the IndexedDB
// callbacks arrive.
EM_JS(void, MountJs, (const char* folderPtr), {
  const folder = UTF8ToString(folderPtr);
  const store = Module.flumeStore = {ready : false, busy : false, again : false};
  try {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    // Without a mount the store still turns ready, so a caller waiting on it can go on; broken
    // turns later saves into no-ops.
    err('flume: no lasting storage (' + e + '); settings last until the page closes');
    store.ready = true;
    store.broken = true;
    return;
  }
  FS.syncfs(true, (e) => {
    if (e) err('flume: the saved settings could not be read (' + e + '); starting afresh');
    store.ready = true;
  });
});

EM_JS(int, ReadyJs, (), { return Module.flumeStore && Module.flumeStore.ready ? 1 : 0; });

// A save before the read has ended is dropped, as it could replace the stored files with a folder
// not yet filled.
EM_JS(void, SaveJs, (), {
  const store = Module.flumeStore;
  if (!store || store.broken || !store.ready) return;
  if (store.busy) {
    // Three calls during one write set the same flag and lead to one further write, which takes
    // the folder's latest contents.
    store.again = true;
    return;
  }
  const write = () => {
    store.busy = true;
    store.again = false;
    FS.syncfs(false, (e) => {
      store.busy = false;
      if (e) err('flume: saving the settings failed (' + e + '); retrying with the next change');
      else store.saves = (store.saves || 0) + 1;
      if (store.again) write();
    });
  };
  write();
});

}  // namespace

PersistentFolder::PersistentFolder(std::string folder) : folder_(std::move(folder)) { MountJs(folder_.c_str()); }

bool PersistentFolder::ready() const { return ReadyJs() != 0; }

void PersistentFolder::Save() { SaveJs(); }

}  // namespace flume::web
