// A parameterless member function stored as plain bytes, so a scheduler or event can keep it, compare it
// and call it again without knowing the class.
#pragma once

#include <cstring>
#include <type_traits>

namespace bexo {

struct MemberKey {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MemberKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }

    template <class M>
    static MemberKey Of(M m) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(MemberKey::bytes), "member pointer too large");
        MemberKey k;
        std::memcpy(k.bytes, &m, sizeof m);
        return k;
    }
    template <class M>
    M As() const {
        M m;
        std::memcpy(&m, bytes, sizeof m);
        return m;
    }
};

}  // namespace bexo
