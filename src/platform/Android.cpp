/*
 * Passes Java calls to the installed backend and turns a missing backend, class or field value
 * into AndroidJavaException. A class is looked up by name, GetStatic() makes an object handle from
 * it, and calls on either go through Backend(), which first checks the handle. Each non-empty
 * handle owns one reference, which Release() gives back and a move hands on.
 */
#include "platform/Android.h"

#include <utility>

namespace flume {

namespace {
AndroidBackend* g_backend = nullptr;  // the Java side of this process, if any
}

namespace Android {
void SetBackend(AndroidBackend* backend) { g_backend = backend; }
AndroidBackend* backend() { return g_backend; }

ScopedBackend::ScopedBackend(AndroidBackend* backend) : previous_(g_backend) { g_backend = backend; }
ScopedBackend::~ScopedBackend() { g_backend = previous_; }
}  // namespace Android

AndroidJavaObject::AndroidJavaObject(AndroidJavaObject&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), backend_(std::exchange(other.backend_, nullptr)) {}

AndroidJavaObject& AndroidJavaObject::operator=(AndroidJavaObject&& other) noexcept {
  if (this != &other) {
    // The reference held so far goes back before the other's is taken. Without the self-check,
    // moving an object onto itself would release its own reference and leave it empty.
    Release();
    handle_ = std::exchange(other.handle_, 0);
    backend_ = std::exchange(other.backend_, nullptr);
  }
  return *this;
}

void AndroidJavaObject::Release() noexcept {
  // A handle outliving its backend has nothing left to give back.
  if (handle_ != 0 && backend_ != nullptr && backend_ == g_backend) backend_->Release(handle_);
  // Cleared even when nothing was given back, so the destructor after an explicit Release()
  // doesn't release twice.
  handle_ = 0;
  backend_ = nullptr;
}

AndroidBackend& AndroidJavaObject::Backend() const {
  if (handle_ == 0 || backend_ == nullptr) throw AndroidJavaException("null Java reference");
  if (backend_ != g_backend) throw AndroidJavaException("the Java side this reference came from is gone");
  return *backend_;
}

void AndroidJavaObject::Call(const std::string& method, const std::vector<std::string>& args) const {
  Backend().Call(handle_, method, args);
}

AndroidJavaClass::AndroidJavaClass(const std::string& className) {
  if (g_backend == nullptr)
    throw AndroidJavaException("no Java side in this build (class " + className + ")");
  handle_ = g_backend->FindClass(className);
  // A throw here still runs the base destructor, whose Release() does nothing because handle_ is 0
  // and backend_ is null.
  if (handle_ == 0) throw AndroidJavaException("class not found: " + className);
  backend_ = g_backend;
}

AndroidJavaObject AndroidJavaClass::GetStatic(const std::string& field) const {
  AndroidBackend& b = Backend();
  JavaHandle h = b.GetStaticObject(handle_, field);
  if (h == 0) throw AndroidJavaException("static field is null: " + field);
  // The new handle carries the backend that issued it, so Release() can tell whether that one is
  // still installed.
  return AndroidJavaObject(h, &b);
}

void AndroidJavaClass::CallStatic(const std::string& method, const std::vector<std::string>& args) const {
  Backend().CallStatic(handle_, method, args);
}

}  // namespace flume
