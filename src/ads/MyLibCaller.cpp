#include "ads/MyLibCaller.h"

#include "platform/Android.h"

namespace flume {

void MyLibCaller::Start() {
  AndroidJavaClass plugin(kPluginClass);
  plugin.Call("InitDagger");  // through the instance entry, as the plugin expects
}

}  // namespace flume
