// The .NET binary serialization stream (NRBF): a reader that turns the records of a stream into objects
// with the byte offsets they came from, a writer for the records the game's files use, and the layout of a
// .NET List<Int32>. Files written by the .NET build of the game read here, and the other way round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bexo::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

/// "Int32", "Boolean"...; "type 42" for a value outside the enumeration.
std::string PrimitiveTypeName(PrimitiveType t);
/// Bytes of one value of `t` in a stream, or 0 for the types this reader does not take (Char, Decimal,
/// String, Null and unknown values).
int PrimitiveSize(PrimitiveType t);

/// A name read from a stream, fit for a log line: in quotes, at most 80 bytes, anything but printable
/// ASCII as \xNN.
std::string Quoted(std::string_view name);

/// What is wrong with a stream, and the byte where it was found.
struct Error {
    std::string what;
    std::size_t offset = 0;
    /// "<what> at byte <offset>".
    std::string Message() const;
};

/// A member's value: its bytes for a primitive, else the object it refers to or nothing.
struct Value {
    enum class Kind : uint8_t { Primitive, Reference, Null };
    Kind kind = Kind::Null;
    uint64_t bits = 0;   // little-endian value of a primitive, zero-extended
    int32_t target = 0;  // object id of a reference
    std::size_t offset = 0;
};

struct Member {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // of a Primitive or PrimitiveArray member
    std::string typeName;                           // of a SystemClass or Class member
    int32_t typeLibrary = 0;                        // of a Class member
    std::size_t offset = 0;                         // of the member's name
    Value value;

    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(value.bits)); }
};

struct ClassObject {
    int32_t id = 0;
    std::string name;
    bool system = false;    // a System class: no library
    int32_t libraryId = 0;  // of a non-system class
    std::vector<Member> members;
    std::size_t offset = 0;  // of the record type byte

    const Member* Find(std::string_view memberName) const;
};

struct PrimitiveArray {
    int32_t id = 0;
    PrimitiveType type = PrimitiveType::None;
    int32_t length = 0;
    std::string_view data;  // the elements' bytes, inside the stream that was read
    std::size_t offset = 0;

    int32_t Int32At(std::size_t i) const;
};

struct Library {
    int32_t id = 0;
    std::string name;
    std::size_t offset = 0;
};

/// A whole stream: its objects, each at most once, ordered as in the stream.
struct Document {
    int32_t rootId = 0;
    std::vector<Library> libraries;
    std::vector<ClassObject> classes;
    std::vector<PrimitiveArray> arrays;

    const ClassObject* FindClass(int32_t id) const;
    const PrimitiveArray* FindArray(int32_t id) const;
    const Library* FindLibrary(int32_t id) const;
};

/// Reads a stream made of a header, libraries, classes with members and types, single-dimension arrays
/// of primitives and the end record; a member that is not a primitive holds a reference or null. Besides
/// the shape of each record it checks that ids are unique and positive, libraries come before the classes
/// that name them, every reference names an object that follows the record holding it, every object is
/// reached from the root, and nothing follows the end record. Nothing is reserved before the bytes left
/// in the stream are known to cover it. `out` refers into `bytes`.
bool Read(std::string_view bytes, Document& out, Error& error);

/// A member as a class record declares it.
struct MemberInfo {
    std::string_view name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray members
    std::string_view typeName;                      // SystemClass and Class members
    int32_t typeLibrary = 0;                        // Class members
};

/// Appends records to a stream, field by field as the records lay them out.
class Writer {
public:
    /// Root object `rootId`, header id -1, version 1.0.
    void Header(int32_t rootId);
    void Library(int32_t id, std::string_view name);
    /// The start of a class record; its member values follow, in the members' order.
    void ClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberInfo> members,
                                  int32_t libraryId);
    void SystemClassWithMembersAndTypes(int32_t id, std::string_view name,
                                        std::span<const MemberInfo> members);
    void Reference(int32_t id);
    void Null();
    void Int32(int32_t v);
    /// An Int32 array of `capacity` elements: `values`, then zeros.
    void Int32Array(int32_t id, std::span<const int32_t> values, int32_t capacity);
    void End();

    const std::string& bytes() const { return out_; }

private:
    void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void String(std::string_view s);
    void ClassInfo(int32_t id, std::string_view name, std::span<const MemberInfo> members);
    std::string out_;
};

// ---- System.Collections.Generic.List<Int32> ---------------------------------------------------------

/// The list's type name as the desktop .NET runtime writes it.
inline constexpr std::string_view kInt32ListTypeName =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

/// Whether `typeName` names a List<Int32>, whatever core library and version it names.
bool IsInt32ListTypeName(std::string_view typeName);

/// The length of a list's backing array after adding `count` items one by one to an empty list: 0, then
/// 4, doubling as it fills.
int32_t ListCapacityAfterAdds(std::size_t count);

/// Writes the list object `id` whose `_items` refers to array `itemsId`; `_version` counts the adds.
/// The array itself is written later with Int32Array(itemsId, items, ListCapacityAfterAdds(size)).
void WriteInt32List(Writer& w, int32_t id, int32_t itemsId, std::size_t size);

/// Reads the List<Int32> that `member` refers to: its first `_size` items. A null member or a null
/// `_items` with `_size` 0 reads as an empty list. Messages name the member.
bool ReadInt32List(const Document& doc, const Member& member, std::vector<int32_t>& out, Error& error);

}  // namespace bexo::nrbf
