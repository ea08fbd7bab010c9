#pragma once
// What the game asks of its page (web/page/flume-page.js) and what the page
// tells the game: the canvas's pixel size, the player leaving for another tab
// or app, the browser's back button, files to hand to the player as
// downloads, and the run's status for the page and the test driver.

#include <string>

namespace flume::web {

// The canvas's size in pixels, as the page set it.
void CanvasPixelSize(int* width, int* height);

// Whether the page was hidden (tab or app switch) since the last call.
bool TakeLeftTheApp();
// How many times the back button was pressed since the last call.
int TakeBackPresses();

// Hands a file of the in-memory file system to the player as a download
// (named after the file), then removes it.
void Download(const std::string& path);

// Tells the page how the game is doing: "running", "ended" with the reason,
// or "failed" with the message to show.
void SetStatus(const std::string& state, const std::string& detail);

// Milliseconds since the page started loading (performance.now()).
double Now();

// How long the game's last frame took to update and draw (milliseconds),
// kept by the page for the benchmark (the last few thousand frames).
void ReportFrame(double milliseconds);

}  // namespace flume::web
