#pragma once
#include <cstdint>

namespace Core {

// Intrusive reference count. A new object starts at 0; the first Ref that
// takes it brings the count to 1, and the release that drops it back to 0
// deletes the object.
class Countable {
public:
    Countable() { ++liveObjects_; }
    Countable(const Countable&) = delete;
    Countable& operator=(const Countable&) = delete;
    virtual ~Countable() { --liveObjects_; }

    // Counted objects alive in the process, so that tests can tell that
    // unloading a show freed all of it. A plain count: objects are made and
    // dropped on the main thread only.
    static int64_t liveObjects() { return liveObjects_; }

    void retain() { ++refCount_; }
    int32_t release()
    {
        int32_t old = refCount_;
        refCount_ = old - 1;
        if (old == 1)
            delete this;
        return old - 1;
    }
    int32_t refCount() const { return refCount_; }

private:
    int32_t refCount_ = 0;
    static inline int64_t liveObjects_ = 0;
};

} // namespace Core

// Counted reference. Copying retains; destruction and reset() release.
// Assigning a null Ref leaves the held object in place: clearing is always
// an explicit reset(). Lookups rely on this ("not found keeps what you had").
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : object_(object) { if (object_) object_->retain(); }
    Ref(const Ref& other) : Ref(other.object_) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& other) { assign(other.object_); return *this; }
    template <class U>
    Ref& operator=(const Ref<U>& other) { assign(other.get()); return *this; }

    void reset()
    {
        T* old = object_;
        object_ = nullptr;
        if (old) old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Ref& other) const { return object_ == other.object_; }
    bool operator!=(const Ref& other) const { return object_ != other.object_; }

private:
    void assign(T* source)
    {
        if (!source || source == object_)
            return;
        // Retain first: the old object may hold the last reference to the new one.
        source->retain();
        T* old = object_;
        object_ = source;
        if (old) old->release();
    }

    T* object_ = nullptr;
};

// Ref<U> -> Ref<T> through dynamic_cast; null when the object is not a T.
template <class T, class U>
Ref<T> refCast(const Ref<U>& source)
{
    return Ref<T>(dynamic_cast<T*>(source.get()));
}
