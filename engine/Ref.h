#pragma once
// Reference counting for engine objects: an object starts with one reference owned by
// its creator; autorelease hands that reference to the pool, which drops it at the end
// of the frame. Counts are not atomic: engine objects belong to the main thread.

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

  protected:
    Ref() = default;

  private:
    unsigned refCount_ = 1;
};

// Objects handed over by autorelease(); the director drains it once per frame.
class AutoreleasePool {
  public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* obj);
    // Releases every object added so far (objects added while clearing wait for the next clear).
    void clear();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// Intrusive owning pointer, the one way to hold a reference: retains on copy, releases on reset.
// A raw pointer becomes a RefPtr only by saying how: makeRef(p) takes a new reference to an object
// someone else keeps alive (a node on the scene, a record borrowed from an event), adoptRef(p)
// takes over the reference the caller owns (from new or createWithNoAutoRelease). There is no
// implicit conversion, so `RefPtr<T> p = T::createWithNoAutoRelease()` cannot leak.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference (the object's own count is not consumed); prefer makeRef.
    explicit RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = std::exchange(o.p_, nullptr);
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Adopts a reference the caller already owns (e.g. from createWithNoAutoRelease).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }

    // Holds `p` with a new reference of its own (null releases).
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* p) const { return p_ == p; }

  private:
    T* p_ = nullptr;
};

// A new reference to an object that stays owned elsewhere too.
template <class T>
RefPtr<T> makeRef(T* p) {
    return RefPtr<T>(p);
}

// Takes over the one reference the caller owns.
template <class T>
RefPtr<T> adoptRef(T* p) {
    return RefPtr<T>::adopt(p);
}

}  // namespace eng

// create(): new + init + autorelease; createWithNoAutoRelease(): the caller owns the reference.
#define ENG_CREATE_FUNC(T)                \
    static T* create() {                  \
        T* p = new T();                   \
        if (p->init()) {                  \
            p->autorelease();             \
            return p;                     \
        }                                 \
        delete p;                         \
        return nullptr;                   \
    }                                     \
    static T* createWithNoAutoRelease() { \
        T* p = new T();                   \
        if (p->init()) return p;          \
        delete p;                         \
        return nullptr;                   \
    }
