#include "engine/core/Ref.h"

namespace eng {

namespace {
long gLiveObjects = 0;
}

Ref::Ref() { ++gLiveObjects; }

Ref::~Ref() { --gLiveObjects; }

void Ref::release() {
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

long Ref::liveObjects() { return gLiveObjects; }

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: objects may still be released during static destruction.
    static AutoreleasePool* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects (a destructor that creates something);
    // keep going until the pool is empty. The spare buffer keeps its capacity, so a
    // steady frame does not allocate.
    static std::vector<Ref*> spare;
    while (!objects_.empty()) {
        spare.swap(objects_);
        for (Ref* r : spare) r->release();
        spare.clear();
    }
}

} // namespace eng
