// Printing objects and their numbers.
#include "netlib/engine/objects/diagnostics.h"

#include "netlib/engine/objects/changes.h"

#include <cstdio>
#include <string_view>

namespace kn {
namespace {

// Prints single objects in readable form, writes a count of objects by class to a file, and turns
// result codes, orientation types and status bits into names. kn_print_object prints the header
// and then the part of the object's class, through small helpers that each print one kind of
// value. The names of results and orientation types are constants that callers may keep, whereas
// the status text is built in one shared buffer on each call.
struct NamedResult {
    int32_t code;
    const char* name;
};

// Searched from the front by kn_error_name, so the order is free. A code without an entry here is
// shown as unknown.
constexpr NamedResult resultNames[] = {
    {KN_OK, "KN_OK"},
    {KN_WARN, "KN_WARN"},
    {KN_ERROR, "KN_ERROR"},
    {KN_OBJECT_NOT_IN_USE, "KN_OBJECT_NOT_IN_USE"},
    {KN_NO_OBJECT, "KN_NO_OBJECT"},
    {KN_OBJECT_ALREADY_ACTIVE, "KN_OBJECT_ALREADY_ACTIVE"},
    {KN_OBJECT_NOT_ACTIVE, "KN_OBJECT_NOT_ACTIVE"},
    {KN_BUF_USE_COUNT, "KN_BUF_USE_COUNT"},
    {KN_NO_MEMORY, "KN_NO_MEMORY"},
    {KN_NO_FREE_BUFS, "KN_NO_FREE_BUFS"},
    {KN_BAD_POINTER, "KN_BAD_POINTER"},
    {KN_NET_ERROR, "KN_NET_ERROR"},
    {KN_CLIENT_CLOSE, "KN_CLIENT_CLOSE"},
    {KN_NO_MORE_IDS, "KN_NO_MORE_IDS"},
    {KN_NAME_TAKEN, "KN_NAME_TAKEN"},
    {KN_TEXT_OBJ_FULL, "KN_TEXT_OBJ_FULL"},
    {KN_TEXT_OBJ_EMPTY, "KN_TEXT_OBJ_EMPTY"},
    {KN_BAD_PARAMETER, "KN_BAD_PARAMETER"},
    {KN_UNIMPLEMENTED, "KN_UNIMPLEMENTED"},
    {KN_TIMEOUT, "KN_TIMEOUT"},
    {KN_CHECKING_SERVER, "KN_CHECKING_SERVER"},
    {KN_DATA_OBJECT_TOO_LARGE, "KN_DATA_OBJECT_TOO_LARGE"},
    {KN_MAXED_DO_DEFERRED_READS, "KN_MAXED_DO_DEFERRED_READS"},
    {KN_MAXED_DO_UPDATE_READS, "KN_MAXED_DO_UPDATE_READS"},
    {KN_CALLBACKS_FULL, "KN_CALLBACKS_FULL"},
    {KN_BAD_DR_METHOD, "KN_BAD_DR_METHOD"},
    {KN_BAD_OID, "KN_BAD_OID"},
    {KN_NO_CUSTOM_DR_FUNCTION, "KN_NO_CUSTOM_DR_FUNCTION"},
    {KN_DR_METHOD_CONFLICT, "KN_DR_METHOD_CONFLICT"},
    {KN_TIMESTAMP_ALMOST_OVERFLOWED, "KN_TIMESTAMP_ALMOST_OVERFLOWED"},
    {KN_CONNECTION_DROPPED, "KN_CONNECTION_DROPPED"},
    {KN_SOCKET_CREATE_FAILED, "KN_SOCKET_CREATE_FAILED"},
    {KN_MTYPE_MSG_FAILED, "KN_MTYPE_MSG_FAILED"},
    {KN_PING_LOOP_TIMED_OUT, "KN_PING_LOOP_TIMED_OUT"},
};

// The longest is that of 18 shorts.
using OrientTypeName = std::array<char, sizeof "KN_ORIENT_18_SHORT">;

// The count of elements and their kind, such as KN_ORIENT_25_BYTE.
constexpr OrientTypeName nameOfOrientType(uint8_t type)
{
    // Indexed with the layout's element kind, so the order must be that of its enumeration.
    constexpr std::array<std::string_view, 4> elementNames{"FLOAT", "LONG", "SHORT", "BYTE"};
    const OrientationLayout layout = orientationLayout(type);
    // Filled with zeros, so what the letters leave free ends the string. The longest name has 18
    // letters and the array 19 places. As the names are made at compile time, one that did not fit
    // would stop the build.
    OrientTypeName name{};
    size_t length = 0;
    const auto append = [&name, &length](std::string_view text) {
        for (const char letter : text)
            name[length++] = letter;
    };
    constexpr size_t decimal = 10;
    append("KN_ORIENT_");
    // Writes one or two digits: 25 gives 2 and then 5, while a count below 10 gets no leading
    // zero. A count of 100 or more would not come out right.
    if (layout.count >= decimal)
        name[length++] = static_cast<char>('0' + layout.count / decimal);
    name[length++] = static_cast<char>('0' + layout.count % decimal);
    append("_");
    append(elementNames[static_cast<size_t>(layout.element)]);
    return name;
}

// Each name stays in place, so that a caller may hold several.
constexpr auto orientTypeNames = [] {
    // A type is the index of its name, so the types must run from 0 to KN_ORIENT_36_BYTE without
    // gaps.
    std::array<OrientTypeName, KN_ORIENT_36_BYTE + 1> names{};
    for (size_t type = 0; type < names.size(); ++type)
        names[type] = nameOfOrientType(static_cast<uint8_t>(type));
    return names;
}();

// Ids and counts are shown as signed numbers.
int shown(uint32_t number)
{
    // The formats here use %d, which needs an int. The largest number, 4294967295, is shown as -1.
    return static_cast<int>(number);
}

const char* booleanName(bool value)
{
    return value ? "KN_TRUE" : "KN_FALSE";
}

void printVector(const char* label, const Vector3& vector)
{
    std::printf("  %s:  %8.2f %8.2f %8.2f\n", label, vector[0], vector[1], vector[2]);
}

void printOrientation(const char* label, uint8_t type, const OrientationBlock& block)
{
    std::printf("  %s: ", label);
    print_orientation(type, block);
}

void printIds(std::span<const uint32_t> ids, size_t count)
{
    // The count must not exceed the length of the array, which first does not check for its
    // caller.
    for (const uint32_t id : ids.first(count))
        std::printf("%d ", shown(id));
    std::printf("\n");
}

void printHeader(const kn_object& object)
{
    const kn_object_header& hdr = object.hdr;
    std::printf("-- Object %4d\n", shown(hdr.oid));
    std::printf("  class: %d type: %3d owner: %3d world_id: %3d oid %d\n", hdr.objectClass, shown(hdr.type),
                shown(hdr.owner), shown(hdr.world_id), shown(hdr.oid));
    std::printf("  timestamp %d  net_timestamp %d\n", hdr.timestamp, hdr.net_timestamp);
    std::printf("  status: 0x%x (%s)\n", hdr.status, kn_status_string(hdr.status));
    // A name that fills its field has no terminating zero, so the precision stops printf at the
    // end of the field. A shorter one ends at its first zero.
    if (object.has(HAS_NAME))
        std::printf("  name: %.*s\n", static_cast<int>(hdr.name.size()), hdr.name.data());
}

void printReal(const kn_object& object)
{
    const kn_real_part& real = object.real;
    printVector("loc", real.loc);
    printVector("vel", real.vel);
    // The acceleration and the orientation derivative are printed only if the status has the bit
    // that makes dead reckoning use them.
    if (object.has(DR_ACCELERATION))
        printVector("acc", real.acc);
    std::printf("  app: 0x%x\n", real.app);
    printOrientation("orient", real.orient_type, real.orient);
    // The derivative has no type of its own and is read with that of the orientation.
    if (object.has(DR_ORIENTATION))
        printOrientation("orient derivative", real.orient_type, real.orient_derivative);
    std::printf("  parent_id %d\n", shown(real.parent_id));
    std::printf("  num_real_children %d - ", real.num_real_children);
    printIds(real.real_children, real.num_real_children);
    std::printf("  num_dt_children %d - ", real.num_dt_children);
    printIds(real.dt_children, real.num_dt_children);
}

void printEvent(const kn_event_part& event)
{
    printVector("loc", event.loc);
    printVector("vel", event.vel);
    std::printf("  app: 0x%x\n", event.app);
    printOrientation("orient", event.orient_type, event.orient);
    std::printf("  timeout %d\n", shown(event.timeout));
    std::printf("  num_objects_affected = %d\n", event.num_objects_affected);
    if (event.num_objects_affected != 0) {
        std::printf("  affected ids: ");
        printIds(event.affected, event.num_objects_affected);
    }
}

void printText(const kn_text_part& text)
{
    std::printf("  send_to_all == %s\n", booleanName(text.send_to_all != 0));
    std::printf("  current_read_string %d, current_write_string %d, read_last %s\n", shown(text.current_read_string),
                shown(text.current_write_string), booleanName(text.read_last));
}

void printData(const kn_data_part& part)
{
    constexpr size_t bytesPerLine = 20;
    // This is the size as the record has it, while the bytes below come from contentOf, which cuts
    // them. A size of 250 is printed as such, followed by 200 bytes.
    std::printf("  data size %u\n  data:", part.size);
    size_t printed = 0;
    // A new line starts before bytes 0, 20, 40 and so on, so 45 bytes take three lines, the last
    // with 5.
    for (const uint8_t byte : contentOf(part))
        std::printf("%s0x%x ", printed++ % bytesPerLine == 0 ? "\n  " : "", byte);
    std::printf("\n");
}

} // namespace

const char* kn_error_name(int32_t code)
{
    for (const NamedResult& result : resultNames) {
        if (result.code == code)
            return result.name;
    }
    return "Unknown!!";
}

const char* kn_orient_type_name(uint8_t type)
{
    // The check comes before the lookup, because the type is used as an index.
    return isOrientationType(type) ? orientTypeNames[type].data() : "bad orientation type";
}

const char* kn_status_string(uint8_t status)
{
    // The position of a name is the number of its bit, so the order matters. A status of 0x0B has
    // bits 0, 1 and 3 and gives IN_USE, ACTIVE, DR_VELOCITY. The highest bit has no name, and
    // alone it gives the null status.
    static constexpr std::array bitNames{"IN_USE",          "ACTIVE",         "HAS_NAME", "DR_VELOCITY",
                                         "DR_ACCELERATION", "DR_ORIENTATION", "DR_CUSTOM"};
    // All seven names take 69 characters, their six separators 12 and the final zero 1, which
    // makes 82. The room must stay sufficient when a name is added, since snprintf returns the
    // length it wanted to write, and length would then run past the end.
    constexpr size_t roomForAll = 96;
    // Shared by all calls: the next one overwrites the text, so a caller who needs two at once
    // must copy the first. It is not for use by several threads at a time.
    static std::array<char, roomForAll> text;
    size_t length = 0;
    for (size_t bit = 0; bit < bitNames.size(); ++bit) {
        if (status >> bit & 1)
            length += std::snprintf(&text[length], text.size() - length, "%s%s", length > 0 ? ", " : "", bitNames[bit]);
    }
    return length > 0 ? text.data() : "null status";
}

int32_t kn_print_object(uint32_t oid)
{
    const Lookup object = objectInUse(oid);
    if (!object)
        return object.result;
    printHeader(*object);
    if (object->is(realClass))
        printReal(*object);
    else if (object->is(eventClass))
        printEvent(object->event);
    else if (object->is(textClass))
        printText(object->text);
    else
        printData(object->data);
    std::printf("-- end object %d\n", shown(oid));
    return KN_OK;
}

int32_t kn_write_status_file()
{
    // Indexed by object class, so dataClass must be the highest of the class numbers.
    std::array<int, dataClass + 1> counts{};
    for (const kn_object* object = newestObject(); object != nullptr; object = olderObject(*object)) {
        // The class is used as an index, so a record with any other value is left out of the
        // counts.
        if (isObjectClass(object->hdr.objectClass))
            ++counts[object->hdr.objectClass];
    }

    // An existing file is emptied and written anew. The name has no directory, so it lands in the
    // process's current one.
    std::FILE* file = std::fopen("kn_status.txt", "w");
    if (file == nullptr)
        return KN_ERROR;
    std::fprintf(file, "Kinetra status\n\n");
    std::fprintf(file, "Number of real object is %d\n", counts[realClass]);
    std::fprintf(file, "Number of event object is %d\n", counts[eventClass]);
    std::fprintf(file, "Number of data object is %d\n", counts[dataClass]);
    std::fprintf(file, "Number of text object is %d\n", counts[textClass]);
    // Output is buffered, so a failure such as a full disk may show only when the file is closed.
    return std::fclose(file) == 0 ? KN_OK : KN_ERROR;
}

} // namespace kn
