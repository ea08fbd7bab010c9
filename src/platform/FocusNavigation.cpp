#include "platform/FocusNavigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Input.h"
#include "platform/UI.h"

namespace flume {

namespace {

bool Is(const std::string& key, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

bool IsMove(const std::string& k) {
  return Is(k, {NavKeys::kUp, NavKeys::kDown, NavKeys::kLeft, NavKeys::kRight});
}

// In a run the arrows lean as the letter keys do.
void AddLeanKeys(InputFrame& input) {
  static constexpr std::pair<std::string_view, std::string_view> kLean[] = {
      {NavKeys::kLeft, "a"}, {NavKeys::kRight, "d"}, {NavKeys::kDown, "s"}};
  auto& keys = input.keysDown;
  const size_t n = keys.size();
  for (size_t i = 0; i < n; ++i)
    for (auto [arrow, letter] : kLean)
      if (keys[i] == arrow && std::find(keys.begin(), keys.end(), letter) == keys.end())
        keys.emplace_back(letter);
}

Button* Initial(const std::vector<Button*>& candidates) {
  for (Button* b : candidates)
    if (b->focusFirst) return b;
  // Not the way out: a fresh focus should not sit where one more key leaves.
  for (Button* b : candidates)
    if (b->role != ButtonRole::Back) return b;
  return candidates.empty() ? nullptr : candidates.front();
}

}  // namespace

Button* FocusNavigator::focused() const {
  Button* b = visible_ ? focus_.get() : nullptr;
  return b && b->gameObject().activeInHierarchy() && !b->gameObject().destroyRequested() ? b : nullptr;
}

void FocusNavigator::Move(std::string_view key, const std::vector<Button*>& order, const std::vector<int>& rows) {
  const auto it = std::find(order.begin(), order.end(), focus_.get());
  if (it == order.end()) return;
  const int n = static_cast<int>(order.size());
  const int i = static_cast<int>(it - order.begin());
  const bool vertical = key == NavKeys::kUp || key == NavKeys::kDown;
  const bool forward = key == NavKeys::kDown || key == NavKeys::kRight;
  const int rowCount = rows.empty() ? 0 : rows.back() + 1;
  if (!vertical || rowCount < 2) {
    focus_ = order[static_cast<size_t>((i + (forward ? 1 : -1) + n) % n)];
    return;
  }
  // Up and down go to the neighbouring row, to its button nearest across.
  const int target = (rows[static_cast<size_t>(i)] + (forward ? 1 : -1) + rowCount) % rowCount;
  const float x = UI::CanvasRect(focus_->gameObject()).center.x;
  Button* best = nullptr;
  float bestDx = 0;
  for (int j = 0; j < n; ++j) {
    if (rows[static_cast<size_t>(j)] != target) continue;
    const float dx = std::abs(UI::CanvasRect(order[static_cast<size_t>(j)]->gameObject()).center.x - x);
    if (!best || dx < bestDx) {
      best = order[static_cast<size_t>(j)];
      bestDx = dx;
    }
  }
  if (best) focus_ = best;
}

Button* FocusNavigator::Refocus(const std::vector<Button*>& order) {
  for (size_t i = covered_.size(); i-- > 0;) {
    Button* b = covered_[i].get();
    if (b && std::find(order.begin(), order.end(), b) != order.end()) {
      covered_.resize(i);
      return b;
    }
  }
  std::erase_if(covered_, [](const Ref<Button>& b) { return !b.get(); });  // their screen is gone
  // Still there but out of reach: under the dialog that has just come up.
  Button* lost = focus_.get();
  constexpr size_t kDeepest = 8;  // dialogs over dialogs; more is a screen left open
  if (lost && lost->gameObject().activeInHierarchy() && !lost->gameObject().destroyRequested() &&
      covered_.size() < kDeepest)
    covered_.push_back(focus_);
  return Initial(order);
}

void FocusNavigator::Route(InputFrame& input) {
  if (!enabled) return;
  AddLeanKeys(input);
  for (const Touch& t : input.touches)
    if (t.phase == TouchPhase::Began) {
      visible_ = false;  // the pointer is in use
      covered_.clear();
    }
  if (!input.unattended) pausedFor_.reset();

  bool navKey = false;
  for (const std::string& k : input.keysDown)
    navKey = navKey || IsMove(k) ||
             Is(k, {NavKeys::kConfirm, NavKeys::kConfirmSpace, NavKeys::kConfirmKeypad, NavKeys::kBack,
                    NavKeys::kPause});
  if (!visible_ && !navKey && !input.unattended) return;

  std::vector<int> allRows;
  const std::vector<Button*> reachable = UI::ReachableButtons(&allRows);
  std::vector<Button*> order;  // focus candidates: the Pause button has its own keys
  std::vector<int> rows;
  int prevRow = -1;
  Button* pause = nullptr;
  Button* back = nullptr;
  for (size_t i = 0; i < reachable.size(); ++i) {
    Button* b = reachable[i];
    if (b->role == ButtonRole::Pause) {
      if (!pause) pause = b;
      continue;
    }
    if (b->role == ButtonRole::Back && !back) back = b;
    order.push_back(b);
    rows.push_back(allRows[i]);
  }
  // Rows renumbered without the Pause button's, for the up and down moves.
  for (size_t i = 0, dense = 0; i < rows.size(); ++i) {
    const int was = rows[i];
    if (i > 0 && was != prevRow) ++dense;
    prevRow = was;
    rows[i] = static_cast<int>(dense);
  }

  // The focused button went away (a dialog came over it, the screen changed).
  // A confirm key in the same frame only shows where the focus went.
  bool refocused = false;
  if (visible_ && std::find(order.begin(), order.end(), focus_.get()) == order.end()) {
    focus_ = Refocus(order);
    refocused = true;
  }

  for (const std::string& k : input.keysDown) {
    if (IsMove(k)) {
      if (!visible_ || !focus_) {
        visible_ = true;
        focus_ = Initial(order);
      } else {
        Move(k, order, rows);
      }
    } else if (Is(k, {NavKeys::kConfirm, NavKeys::kConfirmSpace, NavKeys::kConfirmKeypad})) {
      if (visible_ && focus_ && !refocused) {
        UI::Tap(*focus_);
        break;  // the screen may have changed under the other keys
      }
      visible_ = true;  // the first press shows where the focus is
      focus_ = Initial(order);
    } else if (k == NavKeys::kBack) {
      if (back) UI::Tap(*back);
      if (back) break;
    } else if (k == NavKeys::kPause) {
      if (pause) UI::Tap(*pause);
      if (pause) break;
    }
  }

  if (input.unattended && pause && pausedFor_.get() != pause)
    if (UI::Tap(*pause)) pausedFor_ = pause;
}

}  // namespace flume
