#pragma once
// The run state lives in process-wide statics (Constansts, the last swipe).
// These put it back to known values; nothing else should assign them in bulk.

namespace flume {

// A new run begins: not started, not paused, not crashed, not over. The run
// manager calls it as "Level" starts, so that nothing the last run left (a
// hurdle that hit the held rider in the very frame the player left) rides
// into the new one, which would never score nor crash again.
void ClearRunFlags();

// Everything back to the values of a fresh process: the run's flags, the
// scene to load, the advert and rate-prompt counters and the last swipe. For
// a relaunch of the game inside one process, and for tests.
void ResetRunState();

}  // namespace flume
