#pragma once
// Intrusive reference counting. A new object starts with a count of 1; `autorelease`
// hands that reference to the per-frame pool, which releases it after the frame.
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();            // deletes the object when the count reaches 0
    Ref* autorelease();        // queue one release for the end of the frame
    int referenceCount() const { return refCount_; }

    static long liveObjects(); // objects alive now (for leak checks and benchmarks)

private:
    int refCount_ = 1;
};

// Releases everything queued by `autorelease` since the last drain.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    void drain();
    std::size_t size() const { return objects_.size(); }
private:
    std::vector<Ref*> objects_;
};

// Owning smart pointer over Ref: retains on copy/assign, releases on reset/destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
private:
    T* p_ = nullptr;
};

// An array that retains its members while they are in it. Erasing during a walk is
// safe when the walk goes by index and re-checks size(), or walks over a copy().
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : v_(o.v_) { for (T* p : v_) p->retain(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) { RefVector tmp(o); std::swap(v_, tmp.v_); }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* p) { if (p) { p->retain(); v_.push_back(p); } }
    bool contains(T* p) const { for (T* q : v_) if (q == p) return true; return false; }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T* p) {
        for (std::size_t i = 0; i < v_.size(); ++i)
            if (v_[i] == p) { v_.erase(v_.begin() + static_cast<long>(i)); p->release(); return true; }
        return false;
    }
    void erase(std::size_t i) { T* p = v_[i]; v_.erase(v_.begin() + static_cast<long>(i)); p->release(); }
    void clear() { std::vector<T*> old; old.swap(v_); for (T* p : old) p->release(); }
    std::size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    T* at(std::size_t i) const { return v_[i]; }
    T* operator[](std::size_t i) const { return v_[i]; }
    long indexOf(T* p) const { for (std::size_t i = 0; i < v_.size(); ++i) if (v_[i] == p) return static_cast<long>(i); return -1; }
    typename std::vector<T*>::const_iterator begin() const { return v_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return v_.end(); }
private:
    std::vector<T*> v_;
};

} // namespace eng
