/*
 * Converts a CompletedMissionsRecord to and from a .NET binary object graph and moves the bytes to
 * and from disk. Encoding emits the records in a fixed order, linked by ids; decoding parses the
 * whole document first, finds the members by name and checks their types before taking values.
 * Reading separates a missing file from a damaged one, so that a caller can create the first and
 * preserve the second.
 */
#include "game/missions/missions_file.h"

#include <optional>
#include <system_error>

#include "engine/formats/nrbf.h"
#include "engine/storage/data_folder.h"

namespace bexo {

namespace {

// These ids link the records: the root refers to the list, and the list to its item array. They
// have to stay distinct for each reference to name a single record.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kListId = 3;
constexpr int32_t kItemsId = 4;
constexpr std::string_view kClassName = "CompletedMissions";

// Even a player who met a mission every run for years stays far below this.
constexpr std::size_t kReadLimit = 16u << 20;

}  // namespace

std::string EncodeCompletedMissions(const CompletedMissionsRecord& record) {
    using namespace nrbf;
    Writer w;
    w.Header(kRootId);
    w.Library(kLibraryId, kMissionsLibrary);
    // The order here fixes the order of the values written after the class record: first the
    // list's reference, then the index. Changing one without the other would make the values
    // disagree with their declared types.
    const MemberInfo members[] = {
        {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kInt32ListTypeName, 0},
        {"selectedMissionIndex", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
    };
    w.ClassWithMembersAndTypes(kRootId, kClassName, members, kLibraryId);
    // Only the list's id goes into the root object; the list record itself follows after the
    // root's last value.
    w.Reference(kListId);
    w.Int32(record.selectedMissionIndex);
    WriteInt32List(w, kListId, kItemsId, record.completedMissions.size());
    // The array may have more slots than there are items, which is why the list record carries the
    // real count separately.
    w.Int32Array(kItemsId, record.completedMissions, ListCapacityAfterAdds(record.completedMissions.size()));
    w.End();
    return w.bytes();
}

bool DecodeCompletedMissions(std::string_view bytes, CompletedMissionsRecord& out, std::string* error) {
    nrbf::Document doc;
    nrbf::Error e;
    // Faults found after parsing go through the parser's own error type, so both kinds of message
    // give the byte offset in the same form.
    auto fail = [&](std::string what, std::size_t at) {
        e.what = std::move(what);
        e.offset = at;
        if (error) *error = e.Message();
        return false;
    };
    if (!nrbf::Read(bytes, doc, e)) {
        if (error) *error = e.Message();
        return false;
    }
    const nrbf::ClassObject* root = doc.FindClass(doc.rootId);  // Read made sure the root is a class
    if (root->system || root->name != kClassName)
        return fail("the root object is " + nrbf::Quoted(root->name) + ", not " + std::string(kClassName),
                    root->offset);
    const nrbf::Member* list = root->Find("completedMissions");
    const nrbf::Member* index = root->Find("selectedMissionIndex");
    if (!list) return fail("CompletedMissions has no member completedMissions", root->offset);
    if (!index) return fail("CompletedMissions has no member selectedMissionIndex", root->offset);
    // Both expected members exist by now, so any other count means an extra one. Comparing
    // addresses instead of names also catches a second member with a repeated name.
    if (root->members.size() != 2) {
        for (const nrbf::Member& m : root->members)
            if (&m != list && &m != index)
                return fail("CompletedMissions has an unexpected member " + nrbf::Quoted(m.name), m.offset);
    }
    // AsInt32 is called further down on the strength of this check.
    if (index->type != nrbf::BinaryType::Primitive || index->primitive != nrbf::PrimitiveType::Int32)
        return fail("member selectedMissionIndex is not an Int32", index->offset);
    CompletedMissionsRecord record;
    if (!nrbf::ReadInt32List(doc, *list, record.completedMissions, e)) {
        if (error) *error = e.Message();
        return false;
    }
    record.selectedMissionIndex = index->AsInt32();
    record.listIsNull = list->value.kind == nrbf::Value::Kind::Null;
    out = std::move(record);
    return true;
}

MissionsFileState ReadMissionsFile(const std::filesystem::path& file, CompletedMissionsRecord& out,
                                   std::string* error) {
    std::error_code ec;
    // The entry itself is examined without following a link, so a dangling link is not taken for a
    // missing file. Other status errors also fall through to the read.
    const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
    if (st.type() == std::filesystem::file_type::not_found) return MissionsFileState::Missing;
    std::string why;
    std::optional<std::string> bytes = ReadFile(file, &why, kReadLimit);
    // An unreadable file must not be reported as Missing, because MissionControl answers that by
    // writing a new file at the same path.
    if (!bytes) {
        if (error) *error = why;
        return MissionsFileState::Damaged;
    }
    if (!DecodeCompletedMissions(*bytes, out, error)) return MissionsFileState::Damaged;
    return MissionsFileState::Read;
}

bool WriteMissionsFile(const std::filesystem::path& file, const CompletedMissionsRecord& record,
                       std::string* error) {
    return WriteFileAtomic(file, EncodeCompletedMissions(record), error);
}

}  // namespace bexo
