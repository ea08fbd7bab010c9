#pragma once
// The engine's bridge to the Java side of an Android build: a handle to a
// Java class by name, a class's static object field, and calls of a method by
// name with text arguments on a class (its static entry) or on an object (the
// instance entry). Every step can fail with AndroidJavaException; handles
// release their Java reference when they are destroyed, failed or not.
//
// The Java side itself is an AndroidBackend. Away from a phone there is none
// and every step fails, as it does in a build that runs off Android. The
// desktop installs a stand-in (--android simulated); tests install doubles.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace flume {

class AndroidJavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Java reference held by the backend; 0 stands for none.
using JavaHandle = uint64_t;

class AndroidBackend {
 public:
  virtual ~AndroidBackend() = default;
  // Each throws AndroidJavaException when the Java side refuses.
  virtual JavaHandle FindClass(const std::string& className) = 0;
  virtual JavaHandle GetStaticObject(JavaHandle cls, const std::string& field) = 0;
  // The instance entry: the method of the object (or of the class object) `target`.
  virtual void Call(JavaHandle target, const std::string& method,
                    const std::vector<std::string>& args) = 0;
  // The static entry: a static method of the class `cls`.
  virtual void CallStatic(JavaHandle cls, const std::string& method,
                          const std::vector<std::string>& args) = 0;
  // Gives a reference back; never throws.
  virtual void Release(JavaHandle handle) noexcept = 0;
};

namespace Android {
// The engine's player class on the Java side; its static field
// "currentActivity" holds the running activity.
inline constexpr const char* kPlayerClass = "org.flume.engine.FlumePlayer";
inline constexpr const char* kCurrentActivityField = "currentActivity";

// The process-wide Java side, or null (every call fails).
void SetBackend(AndroidBackend* backend);
AndroidBackend* backend();

// Installs a backend for a scope and puts the earlier one back afterwards.
class ScopedBackend {
 public:
  explicit ScopedBackend(AndroidBackend* backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  AndroidBackend* previous_;
};
}  // namespace Android

// A Java object reference; released when the handle goes.
class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  ~AndroidJavaObject() { Release(); }
  AndroidJavaObject(AndroidJavaObject&& other) noexcept;
  AndroidJavaObject& operator=(AndroidJavaObject&& other) noexcept;
  AndroidJavaObject(const AndroidJavaObject&) = delete;
  AndroidJavaObject& operator=(const AndroidJavaObject&) = delete;

  bool valid() const { return handle_ != 0; }
  // Calls the method through the instance entry; throws AndroidJavaException.
  void Call(const std::string& method, const std::vector<std::string>& args = {}) const;
  void Release() noexcept;

 protected:
  friend class AndroidJavaClass;
  AndroidJavaObject(JavaHandle handle, AndroidBackend* backend)
      : handle_(handle), backend_(backend) {}
  // The backend this handle came from; throws when it is gone or never was.
  AndroidBackend& Backend() const;

  JavaHandle handle_ = 0;
  AndroidBackend* backend_ = nullptr;
};

// A Java class by its full name.
class AndroidJavaClass : public AndroidJavaObject {
 public:
  // Throws AndroidJavaException when there is no Java side or no such class.
  explicit AndroidJavaClass(const std::string& className);
  // The object in the class's static field; throws AndroidJavaException.
  AndroidJavaObject GetStatic(const std::string& field) const;
  // Calls a static method of the class; throws AndroidJavaException.
  void CallStatic(const std::string& method, const std::vector<std::string>& args = {}) const;
};

}  // namespace flume
