/*
 * Parses a serialized object stream into a Document of libraries, classes and primitive arrays,
 * and writes the same kinds of record. Reading runs a Parser over a Cursor: the header, then
 * records up to the end record, then a check of the references between objects. The first failure
 * stops the parse and leaves a text and a byte offset in the shared Error. Writer checks neither
 * ids nor order, so its caller must emit records and member values in the sequence the parser
 * expects. The last functions build on both sides to store and load a List<Int32>.
 */
#include "engine/formats/nrbf.h"

#include <algorithm>
#include <unordered_map>

namespace bexo::nrbf {

namespace {

/// Reads fields front to back; every read checks the bytes left first and names what it wanted.
class Cursor {
public:
    // Both the view and the error are borrowed, so the input bytes and the Error must outlive the
    // cursor.
    Cursor(std::string_view bytes, Error& error) : bytes_(bytes), error_(error) {}

    std::size_t pos() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }

    // Returns false so that a caller can report and leave in one statement. The offset is passed
    // in because the cursor has often moved past the field at fault by then.
    bool Fail(std::string what, std::size_t at) {
        error_.what = std::move(what);
        error_.offset = at;
        return false;
    }

    // Comparing n with the bytes left, rather than adding it to pos_, cannot overflow. Nothing is
    // consumed here, so a failure reports the place where the field would have started.
    bool Need(std::size_t n, const char* what) {
        if (n <= left()) return true;
        return Fail(std::string("the file ends inside ") + what + " (" + std::to_string(n) +
                        " bytes needed, " + std::to_string(left()) + " left)",
                    pos_);
    }

    bool U8(uint8_t& v, const char* what) {
        if (!Need(1, what)) return false;
        v = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }

    // The four bytes pass through uint32_t, so FF FF FF FF comes out as -1.
    bool I32(int32_t& v, const char* what) {
        uint64_t bits = 0;
        if (!Bits(4, bits, what)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(bits));
        return true;
    }

    /// `n` little-endian bytes.
    bool Bits(int n, uint64_t& v, const char* what) {
        // n must be at most 8, or the shift would exceed the 64-bit result. The bytes 2C 01 00 00
        // give 0x2C + (1 << 8) = 300. A short input fails before v or the position changes.
        if (!Need(static_cast<std::size_t>(n), what)) return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + static_cast<std::size_t>(i)]))
                 << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return true;
    }

    /// A string after its length in 7-bit groups, low group first, at most 5 bytes and 31 bits.
    bool String(std::string& out, const char* what) {
        // Kept so that a bad length is reported where the string begins. As an example of the
        // length, AC 02 gives 0x2C + (2 << 7) = 300: the high bit of AC says another group
        // follows, and 02 ends it.
        const std::size_t start = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!U8(b, what)) return false;
            // Four bytes have already given 28 bits, so the fifth may add three more. The mask
            // refuses higher value bits and the continuation bit alike, which also guarantees that
            // the loop ends here.
            if (i == 4 && (b & 0xF8u) != 0)
                return Fail(std::string("the length of ") + what + " does not fit in 31 bits", start);
            length |= static_cast<uint32_t>(b & 0x7Fu) << (7 * i);
            if ((b & 0x80u) == 0) break;
        }
        // Checked before the copy, so a false length cannot cause a large allocation or a read
        // past the input.
        if (length > left())
            return Fail(std::string(what) + " of " + std::to_string(length) +
                            " bytes runs past the end of the file (" + std::to_string(left()) + " left)",
                        start);
        out.assign(bytes_.data() + pos_, length);
        pos_ += length;
        return true;
    }

    // Returns a view into the input, not a copy. The caller must already have compared n with
    // left(): substr would clip a larger n, but pos_ would still move by the full amount and make
    // left() wrap around.
    std::string_view Take(std::size_t n) {
        std::string_view v = bytes_.substr(pos_, n);
        pos_ += n;
        return v;
    }

private:
    std::string_view bytes_;
    Error& error_;
    std::size_t pos_ = 0;
};

}  // namespace

// Makes names from the stream fit for error messages. Bytes outside printable ASCII, quotes and
// backslashes become two-digit hex escapes, so a"b is shown as "a\x22b".
std::string Quoted(std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    std::string q = "\"";
    // The limit counts input bytes, before escaping, so the quoted text can be up to four times as
    // long.
    for (char ch : s.substr(0, 80)) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
            q += ch;
        } else {
            q += "\\x";
            q += kHex[b >> 4];
            q += kHex[b & 15];
        }
    }
    if (s.size() > 80) q += "...";
    q += '"';
    return q;
}

namespace {

/// One object of the stream, in stream order.
struct Entry {
    int32_t id = 0;
    bool isArray = false;
    std::size_t index = 0;  // into classes or arrays
    // Position of the record's type byte, used when the graph check has to name this object.
    std::size_t offset = 0;
};

// A non-null reference held by a class member. Its target usually has not been read yet when the
// member is, so links are collected during parsing and resolved in Graph.
struct Link {
    int32_t target = 0;
    std::size_t holder = 0;  // entry holding the reference
    std::size_t offset = 0;
};

// Good for one run: ids, entries and links build up as records are read and are never reset.
class Parser {
public:
    Parser(std::string_view bytes, Document& doc, Error& error) : c_(bytes, error), doc_(doc) {}

    // Each pass reads one type byte and hands the rest of the record to its reader, which must
    // stop exactly at the next type byte. Success is possible only through the end record.
    bool Run() {
        if (!Header()) return false;
        for (;;) {
            const std::size_t at = c_.pos();
            if (c_.left() == 0) return c_.Fail("the file ends without an end record", at);
            uint8_t type = 0;
            // The result can be ignored, since the check above has shown that a byte is left.
            c_.U8(type, "a record type");
            switch (static_cast<RecordType>(type)) {
                case RecordType::BinaryLibrary:
                    if (!LibraryRecord()) return false;
                    break;
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembersAndTypes:
                    // Both class records share one layout except for the library id, which the
                    // system form leaves out.
                    if (!ClassRecord(
                            at, static_cast<RecordType>(type) == RecordType::SystemClassWithMembersAndTypes))
                        return false;
                    break;
                case RecordType::ArraySinglePrimitive:
                    if (!ArrayRecord(at)) return false;
                    break;
                case RecordType::MessageEnd:
                    // The end record must be the last byte of the input; trailing data is refused
                    // rather than ignored.
                    if (c_.left() != 0)
                        return c_.Fail(std::to_string(c_.left()) + " bytes follow the end record", c_.pos());
                    return Graph();
                default:
                    return c_.Fail("record type " + std::to_string(type) + " is not one this file may hold",
                                   at);
            }
        }
    }

private:
    Cursor c_;
    Document& doc_;
    std::vector<Entry> entries_;
    // Doubles as the duplicate check. An entry's number is also its place in the stream, which
    // Graph relies on to compare positions.
    std::unordered_map<int32_t, std::size_t> byId_;  // object id -> entry
    std::vector<Link> links_;

    // Reads one type byte and four integers. The second integer is consumed but not judged, while
    // the root id must be positive and the version exactly 1.0. Whether the root exists can be
    // told only after the last record.
    bool Header() {
        uint8_t type = 0;
        if (!c_.U8(type, "the header")) return false;
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            return c_.Fail("not a serialization stream: it starts with record type " + std::to_string(type),
                           0);
        int32_t root = 0, header = 0, major = 0, minor = 0;
        const std::size_t rootAt = c_.pos();
        if (!c_.I32(root, "the header") || !c_.I32(header, "the header")) return false;
        const std::size_t versionAt = c_.pos();
        if (!c_.I32(major, "the header") || !c_.I32(minor, "the header")) return false;
        if (root <= 0) return c_.Fail("root object id " + std::to_string(root) + " is not positive", rootAt);
        if (major != 1 || minor != 0)
            return c_.Fail("version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0",
                           versionAt);
        doc_.rootId = root;
        return true;
    }

    bool LibraryRecord() {
        Library lib;
        // Run has already consumed the type byte, so the record starts one byte back.
        lib.offset = c_.pos() - 1;
        const std::size_t idAt = c_.pos();
        if (!c_.I32(lib.id, "a library record") || !c_.String(lib.name, "a library name")) return false;
        if (lib.id <= 0) return c_.Fail("library id " + std::to_string(lib.id) + " is not positive", idAt);
        if (doc_.FindLibrary(lib.id))
            return c_.Fail("library id " + std::to_string(lib.id) + " is used twice", idAt);
        doc_.libraries.push_back(std::move(lib));
        return true;
    }

    // Claims an id and a place in stream order. The index is the size of the class or array list
    // before the object is added, so the caller must append exactly one object to that list
    // afterwards, or later indexes would be off.
    bool NewObject(int32_t id, std::size_t idAt, bool isArray, std::size_t index, std::size_t offset) {
        if (id <= 0) return c_.Fail("object id " + std::to_string(id) + " is not positive", idAt);
        // emplace leaves the map alone when the id is taken and says so in its second result. The
        // stored number is the slot that the push below fills.
        if (!byId_.emplace(id, entries_.size()).second)
            return c_.Fail("object id " + std::to_string(id) + " is used twice", idAt);
        entries_.push_back({id, isArray, index, offset});
        return true;
    }

    // Looks only at libraries read so far, which forces a library record to come before the first
    // class or member that names it.
    bool KnownLibrary(int32_t id, std::size_t at, const std::string& who) {
        if (doc_.FindLibrary(id)) return true;
        return c_.Fail(who + " names library " + std::to_string(id) + ", which is not written before it", at);
    }

    // The layout goes column by column: id, name and member count, then all names, all type bytes,
    // the extra type details, the library id, and last the values. That is why the members are
    // walked four times, and the loops cannot be merged.
    bool ClassRecord(std::size_t at, bool system) {
        ClassObject k;
        k.offset = at;
        k.system = system;
        const std::size_t idAt = c_.pos();
        if (!c_.I32(k.id, "a class record") || !c_.String(k.name, "a class name")) return false;
        const std::string who = "class " + Quoted(k.name);
        // The object is registered before its members are read, so its entry number is known when
        // their references are recorded.
        if (!NewObject(k.id, idAt, false, doc_.classes.size(), at)) return false;
        int32_t count = 0;
        const std::size_t countAt = c_.pos();
        if (!c_.I32(count, "a member count")) return false;
        if (count < 0) return c_.Fail(who + " has a negative member count " + std::to_string(count), countAt);
        // Each member takes at least a name length and a type byte.
        if (static_cast<uint64_t>(count) * 2 > c_.left())
            return c_.Fail(who + " declares " + std::to_string(count) + " members, more than the " +
                               std::to_string(c_.left()) + " bytes left can hold",
                           countAt);
        // The count is bounded by the bytes left at this point, so a few bytes of input cannot
        // demand a huge member table.
        k.members.resize(static_cast<std::size_t>(count));
        for (Member& m : k.members) {
            m.offset = c_.pos();
            if (!c_.String(m.name, "a member name")) return false;
        }
        for (Member& m : k.members) {
            const std::size_t typeAt = c_.pos();
            uint8_t t = 0;
            if (!c_.U8(t, "the member types")) return false;
            if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray))
                return c_.Fail(
                    "member " + Quoted(m.name) + " of " + who + " has unknown type " + std::to_string(t),
                    typeAt);
            m.type = static_cast<BinaryType>(t);
        }
        for (Member& m : k.members) {
            // Details follow for four of the member types; the others take no bytes here, so this
            // position may belong to a later member.
            const std::size_t infoAt = c_.pos();
            switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: {
                    uint8_t p = 0;
                    if (!c_.U8(p, "the member types")) return false;
                    m.primitive = static_cast<PrimitiveType>(p);
                    // A size of 0 marks a type with no fixed width here, such as Decimal or
                    // String. Refusing it now means the value loop below can rely on a real width.
                    if (PrimitiveSize(m.primitive) == 0)
                        return c_.Fail("member " + Quoted(m.name) + " of " + who + " has primitive type " +
                                           PrimitiveTypeName(m.primitive) + ", which is not read here",
                                       infoAt);
                    break;
                }
                case BinaryType::SystemClass:
                    if (!c_.String(m.typeName, "a member type name")) return false;
                    break;
                case BinaryType::Class:
                    if (!c_.String(m.typeName, "a member type name")) return false;
                    if (!c_.I32(m.typeLibrary, "a member type library")) return false;
                    // The id has just been read, so it began four bytes back.
                    if (!KnownLibrary(m.typeLibrary, c_.pos() - 4, "member " + Quoted(m.name))) return false;
                    break;
                default:
                    break;
            }
        }
        if (!system) {
            const std::size_t libAt = c_.pos();
            if (!c_.I32(k.libraryId, "a class library")) return false;
            if (!KnownLibrary(k.libraryId, libAt, who)) return false;
        }
        // NewObject appended this class and nothing has been registered since, so the last entry
        // is this one.
        const std::size_t holder = entries_.size() - 1;
        for (Member& m : k.members) {
            m.value.offset = c_.pos();
            // Primitive values stand bare in the stream, with no record type in front; their width
            // comes from the type read earlier. Other members start with a record type, which must
            // be null or a reference, so an object written in place is refused.
            if (m.type == BinaryType::Primitive) {
                m.value.kind = Value::Kind::Primitive;
                if (!c_.Bits(PrimitiveSize(m.primitive), m.value.bits, "a member value")) return false;
                continue;
            }
            uint8_t rt = 0;
            if (!c_.U8(rt, "a member value")) return false;
            if (rt == static_cast<uint8_t>(RecordType::ObjectNull)) {
                m.value.kind = Value::Kind::Null;
            } else if (rt == static_cast<uint8_t>(RecordType::MemberReference)) {
                m.value.kind = Value::Kind::Reference;
                if (!c_.I32(m.value.target, "a reference")) return false;
                // Appended in reading order, which leaves links_ sorted by holder. The marking
                // pass in Graph depends on that.
                links_.push_back({m.value.target, holder, m.value.offset});
            } else {
                return c_.Fail("member " + Quoted(m.name) + " of " + who + " holds record type " +
                                   std::to_string(rt) + " where a reference or null belongs",
                               m.value.offset);
            }
        }
        // Done once the record is complete. The class lands at the index given to NewObject
        // because no other class is added in between.
        doc_.classes.push_back(std::move(k));
        return true;
    }

    // Reads id, length and element type, then takes the elements as one block of raw bytes. They
    // are not decoded here; Int32At does that on demand.
    bool ArrayRecord(std::size_t at) {
        PrimitiveArray a;
        a.offset = at;
        const std::size_t idAt = c_.pos();
        if (!c_.I32(a.id, "an array record")) return false;
        if (!NewObject(a.id, idAt, true, doc_.arrays.size(), at)) return false;
        const std::size_t lengthAt = c_.pos();
        if (!c_.I32(a.length, "an array record")) return false;
        if (a.length < 0)
            return c_.Fail("array length " + std::to_string(a.length) + " is negative", lengthAt);
        uint8_t p = 0;
        const std::size_t typeAt = c_.pos();
        if (!c_.U8(p, "an array record")) return false;
        a.type = static_cast<PrimitiveType>(p);
        const int size = PrimitiveSize(a.type);
        if (size == 0)
            return c_.Fail("an array of " + PrimitiveTypeName(a.type) + " is not read here", typeAt);
        // Multiplied in 64 bits, since a length near the int limit times 8 would not fit in 32.
        const uint64_t need = static_cast<uint64_t>(a.length) * static_cast<uint64_t>(size);
        if (need > c_.left())
            return c_.Fail("array of " + std::to_string(a.length) + " " + PrimitiveTypeName(a.type) +
                               " needs " + std::to_string(need) + " bytes, " + std::to_string(c_.left()) +
                               " are left",
                           lengthAt);
        a.data = c_.Take(static_cast<std::size_t>(need));
        doc_.arrays.push_back(a);
        return true;
    }

    // Runs after the end record, when every id is known. It accepts a stream whose root is a
    // class, whose references all resolve forward, and in which no object is left over.
    bool Graph() {
        auto root = byId_.find(doc_.rootId);
        // Offset 1 is where the root id stands, right after the header's type byte.
        if (root == byId_.end())
            return c_.Fail("the root object " + std::to_string(doc_.rootId) + " is not in the file", 1);
        if (entries_[root->second].isArray)
            return c_.Fail("the root object " + std::to_string(doc_.rootId) + " is an array, not a class",
                           entries_[root->second].offset);
        for (const Link& l : links_) {
            auto it = byId_.find(l.target);
            if (it == byId_.end())
                return c_.Fail(
                    "reference to object " + std::to_string(l.target) + ", which is not in the file",
                    l.offset);
            // Equality is refused too, so an object cannot refer to itself. With strictly forward
            // references the graph cannot contain a cycle.
            if (it->second <= l.holder)
                return c_.Fail("reference to object " + std::to_string(l.target) +
                                   ", which does not follow the object holding it",
                               l.offset);
        }
        // References only point forward, so one pass in stream order marks everything the root reaches.
        std::vector<bool> reached(entries_.size(), false);
        reached[root->second] = true;
        // When a holder's links come up, the links of all earlier objects have been handled, so
        // its mark is final. With 1 -> 2 and 2 -> 3, object 2 is marked before its own link is
        // tested. The map lookup inserts nothing, as every target was found above.
        for (const Link& l : links_)
            if (reached[l.holder]) reached[byId_[l.target]] = true;
        // Objects that precede the root fail here as well, because no forward reference can reach
        // them. The root must therefore be the first object in the stream.
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!reached[i])
                return c_.Fail("object " + std::to_string(entries_[i].id) + " is not reached from the root",
                               entries_[i].offset);
        return true;
    }
};

}  // namespace

// Accepts values outside the named ones, because the parser casts raw bytes to the enum before
// checking them. A byte with no name still gives a usable message in the form "type N".
std::string PrimitiveTypeName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
        default:
            return "type " + std::to_string(static_cast<int>(t));
    }
}

// Width in bytes of one value in the stream, or 0 for types this reader does not take. The parser
// uses 0 as its test for rejection, so adding a size here makes that type acceptable both as a
// member and as an array element.
int PrimitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

std::string Error::Message() const {
    return what + " at byte " + std::to_string(offset);
}

// Gives the first match or null. Names are not checked for duplicates while parsing, so a caller
// that cares must check for them itself. The pointer lasts as long as the members vector is left
// unchanged.
const Member* ClassObject::Find(std::string_view memberName) const {
    for (const Member& m : members)
        if (m.name == memberName) return &m;
    return nullptr;
}

// Element i occupies bytes 4i to 4i + 3, low byte first, so element 2 is read from bytes 8 to 11.
// There is no bounds or type check: the array must hold Int32 and i must be below its length.
int32_t PrimitiveArray::Int32At(std::size_t i) const {
    uint32_t v = 0;
    for (std::size_t b = 0; b < 4; ++b)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(data[i * 4 + b])) << (8 * b);
    return static_cast<int32_t>(v);
}

// Classes and arrays share one set of ids but are kept in separate lists, so the id of an array
// gives null here.
const ClassObject* Document::FindClass(int32_t id) const {
    for (const ClassObject& k : classes)
        if (k.id == id) return &k;
    return nullptr;
}

const PrimitiveArray* Document::FindArray(int32_t id) const {
    for (const PrimitiveArray& a : arrays)
        if (a.id == id) return &a;
    return nullptr;
}

// Library ids are separate from object ids: the parser checks each kind only against itself, so
// library 2 and object 2 can both exist.
const Library* Document::FindLibrary(int32_t id) const {
    for (const Library& l : libraries)
        if (l.id == id) return &l;
    return nullptr;
}

// Parses into a local document and moves it out on success, so a failed read leaves the caller's
// document as it was.
bool Read(std::string_view bytes, Document& out, Error& error) {
    Document doc;
    if (!Parser(bytes, doc, error).Run()) return false;
    out = std::move(doc);
    return true;
}

// ---- writer -------------------------------------------------------------------------------------------

void Writer::String(std::string_view s) {
    // Writes the length in the form Cursor::String reads: 300 becomes AC 02. The loop tests at its
    // end so that an empty string still gets its one zero byte.
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = n & 0x7Fu;
        n >>= 7;
        if (n != 0) b |= 0x80u;
        Byte(b);
    } while (n != 0);
    out_.append(s);
}

// Shifting the unsigned form puts the low byte first and keeps negative values well defined: -1 is
// written as four FF bytes.
void Writer::Int32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<uint8_t>(u >> (8 * i)));
}

// Has to be the first call. The last two numbers are the version 1.0 that the parser insists on,
// and rootId must be the id of the first object written.
void Writer::Header(int32_t rootId) {
    Byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(-1);
    Int32(1);
    Int32(0);
}

// Must be written before any class or member that names this id, since the parser resolves
// libraries as it meets them.
void Writer::Library(int32_t id, std::string_view name) {
    Byte(static_cast<uint8_t>(RecordType::BinaryLibrary));
    Int32(id);
    String(name);
}

// The part both class records share, laid out in the same columns as ClassRecord reads them. The
// switch must emit the same details per type as the parser consumes, or everything after it would
// be misread.
void Writer::ClassInfo(int32_t id, std::string_view name, std::span<const MemberInfo> members) {
    Int32(id);
    String(name);
    Int32(static_cast<int32_t>(members.size()));
    for (const MemberInfo& m : members)
        String(m.name);
    for (const MemberInfo& m : members)
        Byte(static_cast<uint8_t>(m.type));
    for (const MemberInfo& m : members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(m.primitive));
                break;
            case BinaryType::SystemClass:
                String(m.typeName);
                break;
            case BinaryType::Class:
                String(m.typeName);
                Int32(m.typeLibrary);
                break;
            default:
                break;
        }
    }
}

// Writes the description alone. The caller must follow with one value per member, in the same
// order: raw bytes for a primitive, Reference or Null for the rest.
void Writer::ClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberInfo> members,
                                      int32_t libraryId) {
    Byte(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
    ClassInfo(id, name, members);
    Int32(libraryId);
}

void Writer::SystemClassWithMembersAndTypes(int32_t id, std::string_view name,
                                            std::span<const MemberInfo> members) {
    Byte(static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes));
    ClassInfo(id, name, members);
}

void Writer::Reference(int32_t id) {
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    Int32(id);
}

void Writer::Null() {
    Byte(static_cast<uint8_t>(RecordType::ObjectNull));
}

// Fills the array up to capacity with zeros, the way a list keeps spare room. Five values with
// capacity 8 give a length of 8 and three trailing zeros; a capacity below the number of values
// has no effect.
void Writer::Int32Array(int32_t id, std::span<const int32_t> values, int32_t capacity) {
    const int32_t length = std::max(capacity, static_cast<int32_t>(values.size()));
    Byte(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(id);
    Int32(length);
    Byte(static_cast<uint8_t>(PrimitiveType::Int32));
    for (int32_t v : values)
        Int32(v);
    for (int32_t i = static_cast<int32_t>(values.size()); i < length; ++i)
        Int32(0);
}

void Writer::End() {
    Byte(static_cast<uint8_t>(RecordType::MessageEnd));
}

// ---- List<Int32> --------------------------------------------------------------------------------------

bool IsInt32ListTypeName(std::string_view typeName) {
    // Compares the two ends and leaves the assembly details between them free to vary. The comma
    // in the prefix rules out types whose names merely begin with System.Int32, and the size test
    // demands some text between the ends.
    constexpr std::string_view kPrefix = "System.Collections.Generic.List`1[[System.Int32,";
    return typeName.starts_with(kPrefix) && typeName.ends_with("]]") && typeName.size() > kPrefix.size() + 2;
}

// Capacity of a list that starts empty and grows by single adds: 0 items give 0, 1 to 4 give 4, 5
// gives 8 and 9 gives 16.
int32_t ListCapacityAfterAdds(std::size_t count) {
    if (count == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < count)
        capacity *= 2;
    // Past the largest doubling an int holds, the list grows to exactly what it needs.
    return capacity > 0x7FFFFFFFu ? static_cast<int32_t>(count) : static_cast<int32_t>(capacity);
}

// Writes the list object but not its items. The caller must write the array under itemsId later in
// the stream, because the parser refuses references that point backward.
void WriteInt32List(Writer& w, int32_t id, int32_t itemsId, std::size_t size) {
    const MemberInfo members[] = {
        {"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
    };
    // The three values after this record match the members in order. The version equals the size,
    // as in a list filled by one add per item.
    w.SystemClassWithMembersAndTypes(id, kInt32ListTypeName, members);
    w.Reference(itemsId);
    w.Int32(static_cast<int32_t>(size));
    w.Int32(static_cast<int32_t>(size));
}

// Checks the declared type, the list object and its array before copying any items. If the
// declared type is wrong, out is left alone; any later failure leaves it empty.
bool ReadInt32List(const Document& doc, const Member& member, std::vector<int32_t>& out, Error& error) {
    auto fail = [&](std::string what, std::size_t at) {
        error.what = std::move(what);
        error.offset = at;
        return false;
    };
    const std::string who = "member " + Quoted(member.name);
    if (member.type != BinaryType::SystemClass || !IsInt32ListTypeName(member.typeName))
        return fail(who + " is not declared as a List<Int32>", member.offset);
    out.clear();
    // A null list is not an error and reads as an empty one.
    if (member.value.kind == Value::Kind::Null) return true;
    // Null when the target is an array, since the parser has already made sure that the id exists.
    const ClassObject* list = doc.FindClass(member.value.target);
    if (!list)
        return fail(
            who + " refers to object " + std::to_string(member.value.target) + ", which is not a list",
            member.value.offset);
    if (!list->system || !IsInt32ListTypeName(list->name))
        return fail(
            "object " + std::to_string(list->id) + " is " + Quoted(list->name) + ", not a List<Int32>",
            list->offset);
    struct Expect {
        const char* name;
        BinaryType type;
    };
    // Members are looked up by name, so their order in the stream does not matter. The Int32 test
    // covers both forms: the type of a plain value and the element type of an array.
    for (const Expect& e :
         {Expect{"_items", BinaryType::PrimitiveArray}, Expect{"_size", BinaryType::Primitive},
          Expect{"_version", BinaryType::Primitive}}) {
        const Member* m = list->Find(e.name);
        if (!m) return fail(std::string("the list has no member ") + e.name, list->offset);
        if (m->type != e.type || m->primitive != PrimitiveType::Int32)
            return fail(std::string("list member ") + e.name + " is not " +
                            (e.type == BinaryType::Primitive ? "an Int32" : "an Int32 array"),
                        m->offset);
    }
    // All three names were found, so a different count means extras. Either one has an unknown
    // name, or, as with _items, _size, _size, _version, a known name is repeated.
    if (list->members.size() != 3) {
        for (const Member& m : list->members)
            if (m.name != "_items" && m.name != "_size" && m.name != "_version")
                return fail("the list has an unexpected member " + Quoted(m.name), m.offset);
        return fail("the list declares a member twice", list->offset);
    }
    // Neither lookup can give null, because the loop above returned if a name was missing.
    const Member& items = *list->Find("_items");
    const Member& sizeMember = *list->Find("_size");
    const int32_t size = sizeMember.AsInt32();
    if (size < 0) return fail("list size " + std::to_string(size) + " is negative", sizeMember.value.offset);
    // A list without an array is accepted only when it claims no items.
    if (items.value.kind == Value::Kind::Null) {
        if (size != 0)
            return fail("list size " + std::to_string(size) + " is larger than its array (none)",
                        sizeMember.value.offset);
        return true;
    }
    const PrimitiveArray* array = doc.FindArray(items.value.target);
    if (!array)
        return fail(
            "list items refer to object " + std::to_string(items.value.target) + ", which is not an array",
            items.value.offset);
    if (array->type != PrimitiveType::Int32)
        return fail("list items are an array of " + PrimitiveTypeName(array->type) + ", not Int32",
                    array->offset);
    // The array may be longer than the list, since its tail is spare capacity. With size 5 and
    // length 8, the last three elements are ignored.
    if (size > array->length)
        return fail("list size " + std::to_string(size) + " is larger than its array of " +
                        std::to_string(array->length),
                    sizeMember.value.offset);
    // Sized only now that the count is known to lie within the array, which also keeps every index
    // passed to Int32At in range.
    out.resize(static_cast<std::size_t>(size));
    for (int32_t i = 0; i < size; ++i)
        out[static_cast<std::size_t>(i)] = array->Int32At(static_cast<std::size_t>(i));
    return true;
}

}  // namespace bexo::nrbf
