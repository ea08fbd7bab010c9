/*
 * Routes the "ShowAd" message to the button and drops an empty zone before first use.
 */
#include "ads/VideoAdsRewardedButton.h"

namespace flume {

const MessageTable& VideoAdsRewardedButton::Messages() const {
  static const MessageTable t{On("ShowAd", &VideoAdsRewardedButton::ShowAd)};
  return t;
}

void VideoAdsRewardedButton::Start() {
  if (zoneId && zoneId->empty()) zoneId.reset();
}

}  // namespace flume
