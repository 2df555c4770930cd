// The binary missions file: the exact bytes written, the graphs a .NET writer may produce, hostile files
// rejected with what and where, and a fixed-seed mutation run over the golden file and its variants.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/formats/nrbf.h"
#include "game/missions/missions_file.h"

namespace bexo {
namespace {

using nrbf::BinaryType;
using nrbf::MemberInfo;
using nrbf::PrimitiveType;
using nrbf::Writer;

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
}
/// A length-prefixed string whose length byte is written out by hand.
void PutText(Bytes& b, uint8_t length, std::string_view text) {
    // The prefix is a single byte, which serves texts of up to 127 bytes; the longest one used
    // here, the list's type name at 0x7E (126), still fits. A length that disagreed with its text
    // would make a reader lose its place in everything that follows.
    EXPECT_EQ(length, text.size()) << text;
    b.push_back(length);
    b.insert(b.end(), text.begin(), text.end());
}

// The golden file holds this name twice: as the declared type of a root member and as the class of
// the list object. The part up to Int32 and the closing brackets must match for the file to be
// read, while the text between them may differ, as FreeByte sets out.
constexpr std::string_view kListType =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

/// CompletedMissions { completedMissions = [0, 5, 2, 7, 9], selectedMissionIndex = 3 }, record by record.
Bytes Golden() {
    // HostileFiles, FreeByte and the _size check use fixed offsets counted from this layout, so
    // adding, dropping or resizing a field here moves their numbers too. Integers are
    // little-endian: 03 00 00 00 is 3.
    Bytes b;
    // @0 SerializationHeaderRecord: type 0, root id 1, header id -1, version 1.0
    Put(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00});
    // @17 BinaryLibrary: type 12, library id 2, name (70 bytes)
    Put(b, {0x0C, 0x02, 0x00, 0x00, 0x00});
    PutText(b, 0x46, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // @93 ClassWithMembersAndTypes: type 5, object id 1, class name, 2 members
    Put(b, {0x05, 0x01, 0x00, 0x00, 0x00});
    PutText(b, 0x11, "CompletedMissions");
    Put(b, {0x02, 0x00, 0x00, 0x00});
    PutText(b, 0x11, "completedMissions");
    PutText(b, 0x14, "selectedMissionIndex");
    //   member types: SystemClass, Primitive; then the list's type name (126 bytes) and Int32 (8)
    Put(b, {0x03, 0x00});
    PutText(b, 0x7E, kListType);
    Put(b, {0x08});
    //   library id 2
    Put(b, {0x02, 0x00, 0x00, 0x00});
    //   @293 values: MemberReference to object 3, then selectedMissionIndex = 3
    Put(b, {0x09, 0x03, 0x00, 0x00, 0x00});
    // Values follow in the order the members were declared, and a Primitive is its bare bytes with
    // no record type in front. That is why this value starts at 298, straight after the five bytes
    // of the reference.
    Put(b, {0x03, 0x00, 0x00, 0x00});
    // @302 SystemClassWithMembersAndTypes: type 4, object id 3, the list's type name, 3 members
    Put(b, {0x04, 0x03, 0x00, 0x00, 0x00});
    PutText(b, 0x7E, kListType);
    Put(b, {0x03, 0x00, 0x00, 0x00});
    PutText(b, 0x06, "_items");
    PutText(b, 0x05, "_size");
    PutText(b, 0x08, "_version");
    //   member types: PrimitiveArray, Primitive, Primitive; each of Int32
    Put(b, {0x07, 0x00, 0x00, 0x08, 0x08, 0x08});
    //   @466 values: MemberReference to object 4, _size 5, _version 5 (one change per add)
    Put(b, {0x09, 0x04, 0x00, 0x00, 0x00});
    Put(b, {0x05, 0x00, 0x00, 0x00});
    Put(b, {0x05, 0x00, 0x00, 0x00});
    // @479 ArraySinglePrimitive: type 15, object id 4, length 8 (capacity after five adds: 4, then 8), Int32
    Put(b, {0x0F, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08});
    //   @489 the five items, then three unused slots
    Put(b, {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00});
    // Unused slots are written as well: the array's length counts capacity, and _size alone says
    // that the first five are items. Eight slots of 4 bytes fill bytes 489 to 520.
    Put(b, {0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // @521 MessageEnd
    Put(b, {0x0B});
    return b;
}

std::string AsString(const Bytes& b) {
    return {b.begin(), b.end()};
}

const CompletedMissionsRecord kGoldenRecord{{0, 5, 2, 7, 9}, 3};

struct Decoded {
    bool ok = false;
    CompletedMissionsRecord record;
    std::string error;
};
// The message travels with the result so that a test can print it beside a failed check. The
// record is meaningful only when ok is set.
Decoded Decode(std::string_view bytes) {
    Decoded d;
    d.ok = DecodeCompletedMissions(bytes, d.record, &d.error);
    return d;
}

// ---- the writer -----------------------------------------------------------------------------------------

TEST(MissionsFileFormat, WritesTheGoldenBytes) {
    const std::string written = EncodeCompletedMissions(kGoldenRecord);
    const Bytes golden = Golden();
    // The records add up as 17 + 76 + 209 + 177 + 42 + 1 = 522. A mismatch here means the
    // hand-written bytes have changed, not the writer.
    ASSERT_EQ(golden.size(), 522u);
    ASSERT_EQ(written.size(), golden.size());
    // Going byte by byte makes a failure name the first offset that differs, which can be looked
    // up in the @ notes of Golden.
    for (std::size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(written[i]), golden[i]) << "byte " << i;
}

TEST(MissionsFileFormat, BackingArrayGrowsAsAListDoes) {
    struct Case {
        std::size_t items;
        int32_t capacity;
    };
    // The first add makes room for 4 and a full array doubles, so 5 items take 8 slots, 9 take 16
    // and 1000 take 1024; an empty list has none. The pairs 4 and 5, and 8 and 9, stand on either
    // side of a step.
    for (Case c : {Case{0, 0}, Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{8, 8}, Case{9, 16}, Case{17, 32},
                   Case{1000, 1024}}) {
        EXPECT_EQ(nrbf::ListCapacityAfterAdds(c.items), c.capacity) << c.items << " items";
        CompletedMissionsRecord r;
        r.completedMissions.assign(c.items, 1);
        const std::string bytes = EncodeCompletedMissions(r);
        // The array's length sits 5 bytes into its record, which ends with the items and MessageEnd.
        const std::size_t arrayAt = bytes.size() - 1 - 4 * static_cast<std::size_t>(c.capacity) - 10;
        // Counted back from the end of the file, the 10 bytes are record type, object id, length
        // and element type (1 + 4 + 4 + 1). For the golden file that gives 522 - 1 - 32 - 10 =
        // 479. A wrong capacity would most likely land elsewhere, so the type byte is checked
        // before the length is read.
        ASSERT_EQ(bytes[arrayAt], 0x0F);
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + arrayAt + 5, 4);
        EXPECT_EQ(length, c.capacity) << c.items << " items";
        EXPECT_EQ(Decode(bytes).record.completedMissions, r.completedMissions);
    }
}

TEST(MissionsFileFormat, LongStringsTakeSevenBitsALengthByte) {
    // A library name of 200 bytes has the two-byte length C8 01.
    Writer w;
    w.Library(2, std::string(200, 'a'));
    ASSERT_EQ(w.bytes().size(), 1u + 4u + 2u + 200u);
    // Bytes 0 to 4 are the record type and the library id. Each length byte carries seven bits,
    // lowest first, with the top bit set while more follow: 200 is 1 * 128 + 72, so 0x48 with the
    // top bit gives C8, and the rest is 01.
    EXPECT_EQ(static_cast<uint8_t>(w.bytes()[5]), 0xC8);
    EXPECT_EQ(static_cast<uint8_t>(w.bytes()[6]), 0x01);
}

// ---- the reader: what a .NET writer may produce ---------------------------------------------------------

/// The standard object with knobs for what a writer may legitimately do differently.
struct Shape {
    // The test cases fill this struct by position, so reordering or inserting a field silently
    // changes what they mean wherever the types still convert.
    int32_t libraryId = 2;
    std::string library{kMissionsLibrary};
    bool listNull = false;
    bool itemsNull = false;
    std::vector<int32_t> items;
    // Because a value below 0 means "derive it", Build cannot write a negative size; that case
    // patches the golden bytes instead.
    int32_t size = -1;      // -1: items.size()
    int32_t capacity = -1;  // -1: as a list grows
    int32_t selected = 0;
};

// The order here fixes the order in which Build must write the values: first the list's reference
// or null, then the index.
const MemberInfo kRootMembers[] = {
    {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kListType, 0},
    {"selectedMissionIndex", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
};

// Objects are written after the values of the object that refers to them, so the references to 3
// and 4 point forward. A null list leaves out both later records, and a null array leaves out the
// last one; otherwise the file would hold an object that nothing reaches.
std::string Build(const Shape& s) {
    Writer w;
    w.Header(1);
    w.Library(s.libraryId, s.library);
    w.ClassWithMembersAndTypes(1, "CompletedMissions", kRootMembers, s.libraryId);
    if (s.listNull) {
        w.Null();
    } else {
        w.Reference(3);
    }
    w.Int32(s.selected);
    if (!s.listNull) {
        const MemberInfo list[] = {
            {"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
            {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
            {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        };
        w.SystemClassWithMembersAndTypes(3, kListType, list);
        if (s.itemsNull) {
            w.Null();
        } else {
            w.Reference(4);
        }
        w.Int32(s.size >= 0 ? s.size : static_cast<int32_t>(s.items.size()));
        // The golden file has 5 here; a different number shows that reading does not depend on how
        // often the list was changed.
        w.Int32(17);
        if (!s.itemsNull)
            w.Int32Array(4, s.items,
                         s.capacity >= 0 ? s.capacity : nrbf::ListCapacityAfterAdds(s.items.size()));
    }
    w.End();
    return w.bytes();
}

TEST(MissionsFileFormat, ReadsEveryGraphAWriterProduces) {
    struct Case {
        const char* what;
        Shape shape;
        std::vector<int32_t> completed;
        int32_t selected;
    };
    // The shape's fields run: library id, library, listNull, itemsNull, items, size, capacity,
    // selected. In the case of the longer array, five items lie in 16 slots but size is 2, so only
    // {4, 4} may come back.
    const Case cases[] = {
        {"the golden file's shape",
         {2, std::string(kMissionsLibrary), false, false, {0, 5, 2, 7, 9}, -1, -1, 3},
         {0, 5, 2, 7, 9},
         3},
        {"a null list", {2, std::string(kMissionsLibrary), true, false, {}, -1, -1, 4}, {}, 4},
        {"a list with a null array", {2, std::string(kMissionsLibrary), false, true, {}, 0, -1, 1}, {}, 1},
        {"an empty list", {2, std::string(kMissionsLibrary), false, false, {}, -1, -1, 0}, {}, 0},
        {"an array longer than the list",
         {2, std::string(kMissionsLibrary), false, false, {4, 4, 1, 8, 8}, 2, 16, 6},
         {4, 4},
         6},
        {"another library", {9, "Game, Version=1.2.0.0", false, false, {3}, -1, -1, 2}, {3}, 2},
        {"negative and repeated indexes",
         {2, std::string(kMissionsLibrary), false, false, {-1, 0, 0}, -1, -1, -5},
         {-1, 0, 0},
         -5},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(Build(c.shape));
        ASSERT_TRUE(d.ok) << c.what << ": " << d.error;
        EXPECT_EQ(d.record.completedMissions, c.completed) << c.what;
        EXPECT_EQ(d.record.selectedMissionIndex, c.selected) << c.what;
    }
    Decoded golden = Decode(AsString(Golden()));
    ASSERT_TRUE(golden.ok) << golden.error;
    EXPECT_EQ(golden.record.completedMissions, kGoldenRecord.completedMissions);
    EXPECT_EQ(golden.record.selectedMissionIndex, 3);
}

// ---- the reader: hostile files --------------------------------------------------------------------------

void SetI32(Bytes& b, std::size_t at, int32_t v) {
    // Four bytes from `at` on must exist, as nothing here checks it. Shifting the unsigned value
    // writes a negative number as its two's complement: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The message need only occur somewhere in the error, but the offset must match exactly as its
// ending.
struct Hostile {
    const char* kind;
    std::string bytes;
    const char* message;  // a part of the message
    std::size_t offset;
};

/// Writes the golden shape up to the root's values, with the members given.
std::string RootWith(std::span<const MemberInfo> members, int32_t libraryId = 2) {
    // The caller appends the values and the end record, and they must fit the members it passed.
    // libraryId changes only the id the class names; the library record itself keeps id 2.
    Writer w;
    w.Header(1);
    w.Library(2, kMissionsLibrary);
    w.ClassWithMembersAndTypes(1, "CompletedMissions", members, libraryId);
    return w.bytes();
}

std::vector<Hostile> HostileFiles() {
    std::vector<Hostile> h;
    const Bytes g = Golden();
    // Each change works on its own copy of the golden bytes, so no case sees the damage of
    // another.
    auto patched = [&](auto&& change) {
        Bytes b = g;
        change(b);
        return AsString(b);
    };
    h.push_back({"not a stream", patched([](Bytes& b) { b[0] = 0x01; }), "not a serialization stream", 0});
    h.push_back({"other version", patched([](Bytes& b) { SetI32(b, 9, 2); }), "version 2.0 is not 1.0", 9});
    h.push_back({"root id not positive", patched([](Bytes& b) { SetI32(b, 1, 0); }), "root object id 0", 1});
    h.push_back(
        {"unknown record", patched([](Bytes& b) { b[302] = 0x06; }), "record type 6 is not one", 302});
    // The same type 6 gets another message here than at 302, because byte 293 holds a member's
    // value and 302 starts a record.
    h.push_back({"record where a value belongs", patched([](Bytes& b) { b[293] = 0x06; }),
                 "holds record type 6 where a reference or null belongs", 293});
    // Of the 70 bytes announced at 22, only 17 (23 to 39) are left. The error points at the
    // length, not at the end of the file.
    h.push_back({"string past the end", AsString(Bytes(g.begin(), g.begin() + 40)),
                 "library name of 70 bytes runs past", 22});
    // Four bytes of seven set bits and a fifth of four make 32 set bits, one more than the 31
    // allowed. Cutting the file at 22 puts this length where the library's name begins.
    h.push_back({"length of more than 31 bits", patched([](Bytes& b) {
                     b.erase(b.begin() + 22, b.end());
                     Put(b, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
                 }),
                 "does not fit in 31 bits", 22});
    h.push_back({"truncated inside a number", AsString(Bytes(g.begin(), g.begin() + 296)),
                 "the file ends inside a reference", 294});
    h.push_back({"no end record", AsString(Bytes(g.begin(), g.end() - 1)),
                 "the file ends without an end record", 521});
    h.push_back({"trailing bytes", patched([](Bytes& b) {
                     Put(b, {0x00, 0x0B});
                 }),
                 "2 bytes follow the end record", 522});
    h.push_back({"negative member count", patched([](Bytes& b) { SetI32(b, 116, -1); }),
                 "negative member count -1", 116});
    // After the count at 116 to 119, 522 - 120 = 402 bytes remain. As a member takes at least one
    // byte, the count can be refused before anything is sized by it.
    h.push_back({"member count past the end", patched([](Bytes& b) { SetI32(b, 116, 1000); }),
                 "declares 1000 members, more than the 402 bytes left", 116});
    h.push_back({"unknown member type", patched([](Bytes& b) { b[160] = 0x09; }), "has unknown type 9", 160});
    h.push_back({"primitive type not read", patched([](Bytes& b) { b[288] = 0x05; }),
                 "primitive type Decimal, which is not read here", 288});
    h.push_back({"library not written before", patched([](Bytes& b) { SetI32(b, 289, 7); }),
                 "names library 7, which is not written before it", 289});
    // The copy is 76 bytes long and starts at 93, so its id, the one reported, is at 94.
    h.push_back({"library id used twice", patched([&](Bytes& b) {
                     // A second copy of the library record right after the first.
                     b.insert(b.begin() + 93, g.begin() + 17, g.begin() + 93);
                 }),
                 "library id 2 is used twice", 94});
    h.push_back({"object id used twice", patched([](Bytes& b) { SetI32(b, 480, 3); }),
                 "object id 3 is used twice", 480});
    h.push_back({"negative array length", patched([](Bytes& b) { SetI32(b, 484, -2); }),
                 "array length -2 is negative", 484});
    // 0x20000000 items of 4 bytes are 2^31 bytes, one more than a signed 32-bit number can hold,
    // so a byte count kept in 32 bits would go wrong here. The 33 bytes left are the 32 of the
    // items and the end record.
    h.push_back({"array past the end", patched([](Bytes& b) { SetI32(b, 484, 0x20000000); }),
                 "needs 2147483648 bytes, 33 are left", 484});
    h.push_back({"array of an unread type", patched([](Bytes& b) { b[488] = 0x12; }),
                 "an array of String is not read here", 488});
    h.push_back({"reference to a missing object", patched([](Bytes& b) { SetI32(b, 294, 8); }),
                 "reference to object 8, which is not in the file", 293});
    // Object 1 is the root, which stands before the list. Allowing references only forward also
    // keeps a file from forming a cycle.
    h.push_back({"reference backwards", patched([](Bytes& b) { SetI32(b, 467, 1); }),
                 "reference to object 1, which does not follow", 466});
    {
        Writer w;
        w.Header(1);
        w.Library(2, kMissionsLibrary);
        w.ClassWithMembersAndTypes(1, "CompletedMissions", kRootMembers, 2);
        w.Reference(3);
        w.Int32(0);
        // The id matches the root's reference but belongs to an Int32 array, so finding the object
        // is not enough: its kind must fit too.
        w.Int32Array(3, {}, 4);
        w.End();
        h.push_back({"list that is an array", w.bytes(), "refers to object 3, which is not a list", 293});
    }
    h.push_back({"object not reached", patched([](Bytes& b) {
                     // An extra empty Int32 array, object 5, before the end.
                     b.insert(b.end() - 1, {0x0F, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08});
                 }),
                 "object 5 is not reached from the root", 521});
    h.push_back({"size larger than the array", patched([](Bytes& b) { SetI32(b, 471, 9); }),
                 "list size 9 is larger than its array of 8", 471});
    h.push_back(
        {"negative size", patched([](Bytes& b) { SetI32(b, 471, -1); }), "list size -1 is negative", 471});
    // The null array takes one byte at 466 instead of the five of a reference, so _size moves from
    // 471 to 467.
    h.push_back({"size with no array", Build({2, std::string(kMissionsLibrary), false, true, {}, 3, -1, 0}),
                 "list size 3 is larger than its array (none)", 467});
    h.push_back({"root of another class", patched([](Bytes& b) { b[99] = 'X'; }),
                 "the root object is \"XompletedMissions\", not CompletedMissions", 93});
    h.push_back({"member renamed", patched([](Bytes& b) { b[158] = 'y'; }),
                 "CompletedMissions has no member selectedMissionIndex", 93});
    h.push_back({"list member renamed", patched([](Bytes& b) { b[450] = 'x'; }),
                 "the list has no member _size", 302});
    // Byte 190 is inside "List" in the declared type name, but the error points at 120, where the
    // member's own entry starts. The next case damages the list object's class name instead,
    // reported at that record, 302.
    h.push_back({"member of another class", patched([](Bytes& b) { b[190] = 'U'; }),
                 "member \"completedMissions\" is not declared as a List<Int32>", 120});
    h.push_back({"list of another type", patched([](Bytes& b) { b[340] = 'U'; }), "not a List<Int32>", 302});
    {
        const MemberInfo m[] = {
            {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kListType, 0},
            {"selectedMissionIndex", BinaryType::Primitive, PrimitiveType::Int64, {}, 0},
        };
        std::string b = RootWith(m);
        b += '\x0A';        // completedMissions: null
        b.append(8, '\0');  // selectedMissionIndex as an Int64
        b += '\x0B';        // MessageEnd
        h.push_back({"member of another type", b, "member selectedMissionIndex is not an Int32", 138});
    }
    {
        const MemberInfo m[] = {
            {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kListType, 0},
            {"selectedMissionIndex", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
            {"extra", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        };
        std::string b = RootWith(m);
        b += '\x0A';
        // Eight zero bytes are two Int32 values here, the selected index and "extra"; in the Int64
        // case above they are one value. The values are complete in both, so only the declaration
        // can be at fault.
        b.append(8, '\0');
        b += '\x0B';
        h.push_back({"unexpected member", b, "CompletedMissions has an unexpected member \"extra\"", 159});
    }
    {
        const MemberInfo m[] = {
            {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kListType, 0},
        };
        std::string b = RootWith(m);
        b += '\x0A';
        b += '\x0B';
        h.push_back({"member missing", b, "CompletedMissions has no member selectedMissionIndex", 93});
    }
    {
        // _version declared as an Int64: the list's record is rewritten with the wider member.
        Writer w;
        w.Header(1);
        w.Library(2, kMissionsLibrary);
        w.ClassWithMembersAndTypes(1, "CompletedMissions", kRootMembers, 2);
        w.Reference(3);
        w.Int32(0);
        const MemberInfo list[] = {
            {"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
            {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
            {"_version", BinaryType::Primitive, PrimitiveType::Int64, {}, 0},
        };
        w.SystemClassWithMembersAndTypes(3, kListType, list);
        w.Null();
        w.Int32(0);
        // This and the next Int32 together are the eight bytes of the Int64 _version. The null
        // array and the size 0 agree with each other, which leaves the member's type as the one
        // thing to reject.
        w.Int32(0);
        w.Int32(0);
        w.End();
        h.push_back({"list member of another type", w.bytes(), "list member _version is not an Int32", 451});
    }
    h.push_back({"empty file", std::string(), "the file ends inside the header", 0});
    return h;
}

TEST(MissionsFileFormat, RejectsHostileFilesSayingWhatAndWhere) {
    for (const Hostile& c : HostileFiles()) {
        Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok) << c.kind;
        EXPECT_NE(d.error.find(c.message), std::string::npos) << c.kind << ": " << d.error;
        // Matching the end of the message makes the offset exact: a plain search for "at byte 93"
        // would also accept 930.
        EXPECT_TRUE(d.error.ends_with(" at byte " + std::to_string(c.offset))) << c.kind << ": " << d.error;
    }
}

// ---- mutations ------------------------------------------------------------------------------------------

/// splitmix64: the same mutations on every machine.
struct Mix {
    uint64_t s;
    // The state moves on before it is mixed, so every call changes what all later calls return.
    // Adding, dropping or reordering a draw in the mutation test therefore gives a different set
    // of files from that point on.
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // An n of 0 gives 0 without using up a number; otherwise the result is from 0 to n - 1.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
};

// Bytes of the golden file whose every value is a valid file: the header id, the library's name, the
// version and core library inside both List type names, the selected index, _version and the array's items.
bool FreeByte(std::size_t i) {
    // These ranges hold for the golden layout only. Length bytes stay out of them: the library's
    // name is free from 23, not from its length at 22. The type names start at 162 and 308, and 48
    // bytes on, just past "Int32,", come 210 and 356; both ranges stop before the closing
    // brackets.
    return (i >= 5 && i <= 8) || (i >= 23 && i <= 92) || (i >= 210 && i <= 285) || (i >= 298 && i <= 301) ||
           (i >= 356 && i <= 431) || (i >= 475 && i <= 478) || (i >= 489 && i <= 520);
}

TEST(MissionsFileFormat, EveryChangedByteIsRejectedUnlessTheFileStillMeansAMissionsRecord) {
    const Bytes g = Golden();
    for (std::size_t i = 0; i < g.size(); ++i) {
        // None of the masks is 0, so the byte does change each time: in its lowest bit, its top
        // bit, or all eight.
        for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
            Bytes b = g;
            b[i] ^= flip;
            Decoded d = Decode(AsString(b));
            bool valid = FreeByte(i);
            // FreeByte says no for these four bytes, so the answer is worked out from the patched
            // number. At 471, 5 ^ 0x01 is 4 and valid, while 5 ^ 0x80 is 133 and too large; at
            // 474, a set top bit makes the size negative.
            if (i >= 471 && i <= 474) {  // _size: any value the array holds
                int32_t size = 0;
                std::memcpy(&size, b.data() + 471, 4);
                valid = size >= 0 && size <= 8;
            }
            EXPECT_EQ(d.ok, valid) << "byte " << i << " ^ " << int{flip} << ": " << d.error;
        }
    }
}

TEST(MissionsFileFormat, MutatedFilesNeverCrashTheReaderAndOnlyValidOnesRead) {
    const std::vector<std::string> seeds = {
        AsString(Golden()),
        Build({2, std::string(kMissionsLibrary), true, false, {}, -1, -1, 4}),
        Build({2, std::string(kMissionsLibrary), false, true, {}, 0, -1, 1}),
        Build({2, std::string(kMissionsLibrary), false, false, {4, 4, 1}, 2, 32, 6}),
        EncodeCompletedMissions({}),
    };
    Mix rng{20261226};
    int accepted = 0, rejected = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 4000; ++n) {
        std::string b = seeds[rng.Below(seeds.size())];
        const std::size_t kind = rng.Below(4);
        if (kind == 0) {  // bit flips
            // One to three flips are made. They may hit the same bit twice and cancel out, so a
            // file can come through unchanged.
            for (std::size_t k = 1 + rng.Below(3); k-- > 0;)
                b[rng.Below(b.size())] ^= static_cast<char>(1u << rng.Below(8));
        } else if (kind == 1) {  // truncation
            // The new length is below the old one, so at least the end record is lost, and the
            // result may be empty.
            b.resize(rng.Below(b.size()));
        } else if (kind == 2) {  // insertion
            const std::size_t at = rng.Below(b.size() + 1);
            std::string extra(1 + rng.Below(8), '\0');
            for (char& ch : extra)
                ch = static_cast<char>(rng.Next());
            b.insert(at, extra);
        } else {  // replacement with a telling value
            // The random fifth value is drawn even when another is picked, which keeps the number
            // of draws per replacement the same. The chosen value may equal the byte already
            // there.
            const char values[] = {'\x00', '\x7F', '\x80', '\xFF', static_cast<char>(rng.Next())};
            b[rng.Below(b.size())] = values[rng.Below(5)];
        }
        Decoded d = Decode(b);
        if (!d.ok) {
            ++rejected;
            EXPECT_NE(d.error.find(" at byte "), std::string::npos) << d.error;
            continue;
        }
        ++accepted;
        EXPECT_TRUE(kind == 0 || kind == 3) << "a truncated or lengthened file read as valid";
        // What was read is a record: it writes and reads back the same, and no longer than the file allows.
        EXPECT_LE(d.record.completedMissions.size() * 4, b.size());
        // The new bytes may differ from b, for example in the library's name or the unused slots,
        // so the records are compared and not the files.
        Decoded again = Decode(EncodeCompletedMissions(d.record));
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(again.record.completedMissions, d.record.completedMissions);
        EXPECT_EQ(again.record.selectedMissionIndex, d.record.selectedMissionIndex);
    }
    // Both counts guard the test itself: without accepted files the round trip above would never
    // run, and more than half of the 4000 must be damaged enough to be refused.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 2000);
    // The time limit catches a reader that lets a damaged count drive a long loop or huge
    // allocations, even if it gives the right answer in the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace bexo
