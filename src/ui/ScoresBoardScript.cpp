/*
 * Fills each row from the run at the same index, looking its texts up by child name and formatting
 * the date through Day.
 */
#include "ui/ScoresBoardScript.h"

#include <ctime>

namespace flume {

namespace {

// A missing child or one without a Text is skipped, so a row may leave out a column.
void SetText(GameObject* row, const char* child, const std::string& text) {
  if (GameObject* o = row->FindChild(child))
    if (auto* t = o->GetComponent<Text>()) t->text = text;
}

}  // namespace

void ScoresBoardScript::Refresh() {
  const std::vector<BestRun>& runs = BestRuns::Top();
  for (size_t i = 0; i < rows.size(); ++i) {
    GameObject* row = rows[i].get();
    if (!row) continue;
    // Rows without a run are hidden, not cleared: with 3 runs, row index 3 onwards goes inactive.
    row->SetActive(i < runs.size());
    if (i >= runs.size()) continue;
    const BestRun& run = runs[i];
    // A negative rider becomes a huge index, so the one bounds check below catches it too.
    const auto rider = static_cast<size_t>(run.rider);
    SetText(row, "Rank", std::to_string(i + 1));
    SetText(row, "Score", std::to_string(run.score));
    SetText(row, "Rider", rider < riderNames.size() && !riderNames[rider].empty()
                              ? riderNames[rider]
                              : "RIDER " + std::to_string(rider + 1));
    SetText(row, "Date", Day(run.when));
  }
  if (GameObject* e = empty.get()) e->SetActive(runs.empty());
}

std::string ScoresBoardScript::Day(int64_t when) {
  const auto t = static_cast<std::time_t>(when);
  std::tm local{};
  char buf[32] = "?";
  if (localtime_r(&t, &local)) std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace flume
