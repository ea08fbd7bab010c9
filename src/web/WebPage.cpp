/*
 * Carries calls between the game and the page's JavaScript: the public functions convert arguments
 * and results, and the EM_JS bodies do the work in the page. Events and status go through
 * Module.flume, and its absence is tolerated. Reading an event also clears it, so a second reader
 * would miss what the first one took.
 */
#include "web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace flume::web {

namespace {

// The page keeps its events in Module.flume (see flume-page.js); an absent
// page (a test harness) reads as no events.
EM_JS(int, TakeLeftTheAppJs, (), {
  const f = Module.flume;
  if (!f || !f.leftTheApp) return 0;
  f.leftTheApp = false;
  return 1;
});

EM_JS(int, TakeBackPressesJs, (), {
  const f = Module.flume;
  if (!f || !f.backPresses) return 0;
  const n = f.backPresses;
  f.backPresses = 0;
  return n;
});

EM_JS(void, DownloadJs, (const char* pathPtr), {
  const path = UTF8ToString(pathPtr);
  try {
    // Read before the unlink, since the Blob needs the bytes; if reading throws, the file stays.
    const data = FS.readFile(path);
    FS.unlink(path);
    const url = URL.createObjectURL(new Blob([data], {type : 'image/png'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = path.substring(path.lastIndexOf('/') + 1);
    document.body.appendChild(a);
    a.click();
    a.remove();
    // The click only starts the download, so the URL is released well afterwards rather than
    // pulled away from under it.
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  } catch (e) {
    err('flume: the capture ' + path + ' could not be downloaded: ' + e);
  }
});

EM_JS(void, SetStatusJs, (const char* statePtr, const char* detailPtr), {
  const state = UTF8ToString(statePtr), detail = UTF8ToString(detailPtr);
  if (Module.flume && Module.flume.onStatus) Module.flume.onStatus(state, detail);
});

// Past 4000 entries the oldest go first: the 4001st push drops one from the front.
EM_JS(void, ReportFrameJs, (double ms), {
  const f = Module.flume;
  if (!f || !f.frameMs) return;
  f.frameMs.push(ms);
  if (f.frameMs.length > 4000) f.frameMs.splice(0, f.frameMs.length - 4000);
});

}  // namespace

void CanvasPixelSize(int* width, int* height) {
  if (emscripten_get_canvas_element_size("#canvas", width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
    *width = 540;
    *height = 960;
  }
  // A collapsed canvas of 0 by 0 is reported as 1 by 1, so callers get no empty size.
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
}

bool TakeLeftTheApp() { return TakeLeftTheAppJs() != 0; }
int TakeBackPresses() { return TakeBackPressesJs(); }
void Download(const std::string& path) { DownloadJs(path.c_str()); }
void SetStatus(const std::string& state, const std::string& detail) {
  SetStatusJs(state.c_str(), detail.c_str());
}
double Now() { return emscripten_get_now(); }
void ReportFrame(double milliseconds) { ReportFrameJs(milliseconds); }

}  // namespace flume::web
