#include "engine/scene/object.h"

namespace bexo {
namespace {
struct Registry {
    std::vector<uint32_t> gens{1};  // slot 0 is the null slot
    std::vector<uint32_t> freeSlots;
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

bool Object::IsAlive(ObjectId id) {
    const Registry& r = Reg();
    return id.slot != 0 && id.slot < r.gens.size() && r.gens[id.slot] == id.gen;
}

}  // namespace bexo
