#include "engine/scene/object.h"

namespace bexo {
namespace detail {
constinit LiveGenerations liveGenerations;
}  // namespace detail

namespace {
struct Registry {
    std::vector<uint32_t> gens{1};  // slot 0 is the null slot
    std::vector<uint32_t> freeSlots;
    // Objects destroyed after the registry (in other statics' destructors) read every id as gone.
    ~Registry() { detail::liveGenerations = {}; }
};
Registry& Reg() {
    static Registry r;
    return r;
}

ObjectId Acquire() {
    Registry& r = Reg();
    uint32_t slot;
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(r.gens.size());
        r.gens.push_back(1);
        detail::liveGenerations = {r.gens.data(), r.gens.size()};
    }
    return {slot, r.gens[slot]};
}
}  // namespace

namespace detail {
std::vector<RefBase*>*& CloneCapture() {
    static std::vector<RefBase*>* capture = nullptr;
    return capture;
}
}  // namespace detail

Object::Object() : id_(Acquire()) {}
Object::Object(const Object&) : id_(Acquire()) {}

Object::~Object() {
    Registry& r = Reg();
    ++r.gens[id_.slot];
    r.freeSlots.push_back(id_.slot);
}

}  // namespace bexo
