#pragma once
// Handles to scene objects and components that read as empty once their target
// has been destroyed. Scripts keep every reference to another object in one.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace flume {

// Base of everything a handle can point at. The life token reads false once
// the object is gone; handles share it, so it outlives the object.
class Object {
 public:
  // Life tokens handed out side by side, a few dozen to an allocation, for
  // objects made together that tend to go together (a cloned tree): ending
  // all their lives then writes a few cache lines instead of one cold
  // allocation per object. (Small allocations: a large one can make the
  // allocator tidy its free lists there and then.)
  class TokenBlock {
   public:
    std::shared_ptr<bool> Next() {
      if (next_ == kChunk) {
        chunks_.push_back(std::make_shared<Chunk>());
        next_ = 0;
      }
      const std::shared_ptr<Chunk>& chunk = chunks_.back();
      bool* flag = &chunk->flags[next_++];
      *flag = true;
      return std::shared_ptr<bool>(chunk, flag);  // shares the chunk's count
    }
    // Ends every life whose token came from this block, a few writes per
    // chunk: the caller knows all of them to be going.
    void EndAll() {
      for (const auto& chunk : chunks_)
        for (bool& flag : chunk->flags) flag = false;
    }

   private:
    static constexpr size_t kChunk = 40;
    struct Chunk {
      bool flags[kChunk] = {};
    };
    std::vector<std::shared_ptr<Chunk>> chunks_;
    size_t next_ = kChunk;
  };
  // While set, objects made on this thread take their tokens from it.
  static inline thread_local TokenBlock* tokenSource = nullptr;

  Object() : token_(NewToken()) {}
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *token_ = false; }
  const std::shared_ptr<bool>& lifeToken() const { return token_; }
  // Handles to it read as empty from now on, as if it were freed (the engine
  // gives the memory of some destroyed objects back a few frames later).
  void EndLife() { *token_ = false; }
  // Ends this life and those of the n - 1 tokens that follow its own in its
  // block, which the caller knows to be its own objects'.
  void EndLivesFromHere(size_t n) {
    bool* flag = token_.get();
    for (size_t i = 0; i < n; ++i) flag[i] = false;
  }

 protected:
  // A copy is another object: it gets a life token of its own.
  Object(const Object&) : token_(NewToken()) {}

 private:
  static std::shared_ptr<bool> NewToken() {
    return tokenSource ? tokenSource->Next() : std::make_shared<bool>(true);
  }
  std::shared_ptr<bool> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = p->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) token_ = ptr_->lifeToken();
  }

  T* get() const { return token_ && *token_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // True when the handle was set to something that no longer exists.
  bool dangling() const { return ptr_ != nullptr && !(token_ && *token_); }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const bool> token_;
};

}  // namespace flume
