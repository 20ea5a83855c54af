// The caller's own objects: their life, their changes, and the bytes that each sends.
#include "tests/netlib/engine/fixture.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>

namespace kn {
namespace {

using Objects = Connected;

TEST_F(Objects, TakeTheOidFreeLongestAndStartClean)
{
    uint32_t oid = noOid;
    EXPECT_EQ(kn_new_object(0, 0, oid), KN_BAD_PARAMETER);
    EXPECT_EQ(kn_new_object(5, 0, oid), KN_BAD_PARAMETER);
    ASSERT_EQ(activeObjectOf(dataClass), 1U);
    kn_update_data_object(1, Bytes(200, 0xff));
    deliver(message(19, "01000000 63000000") + message(24, "01000000 00 41" + zeros(19)));
    EXPECT_EQ(kn_find_oid_by_world_id(99, oid), KN_OK);
    EXPECT_EQ(oid, 1U);
    kn_delete_object(1);

    for (uint32_t expected = 2; expected <= localOids; ++expected)
        EXPECT_EQ(newObject(textClass), expected);
    ASSERT_EQ(newObject(realClass), 1U);
    EXPECT_EQ(kn_new_object(realClass, 0, oid), KN_NO_MORE_IDS);

    EXPECT_EQ(object(1).hdr.status, IN_USE | DR_VELOCITY);
    EXPECT_EQ(object(1).hdr.name, Name{});
    EXPECT_EQ(RealState{object(1).real}, RealState{});
    EXPECT_EQ(kn_find_oid_by_world_id(99, oid), KN_NO_OBJECT);
    EXPECT_EQ(oid, noOid);
}

TEST_F(Objects, AreAnnouncedAsTheyStandAndSendEachChangeWhileActive)
{
    const RealState state{{1, 2, 3}, {0, 0, 4}, {0, 1, 0}, KN_ORIENT_2_BYTE, {5, 6}, {7, 8}, 9};
    const std::string loc = "0000803f 00000040 00004040";
    const std::string vel = "00000000 00000000 00008040";
    const std::string acc = "00000000 0000803f 00000000";
    const auto announcement = [](const std::string& oid, const char* objectClass, const std::string& rest) {
        return message(12, oid + "00000000" + objectClass + "07000000" + oid + "00000000" + rest);
    };

    newObject(realClass);
    EXPECT_SENDS(kn_update_real_object(1, state), KN_OK);
    EXPECT_SENDS(kn_activate(1), KN_OK, announcement("01000000", "01", "0b e803" + loc + vel + "25 0506 09000000"));
    EXPECT_SENDS(kn_update_real_object_fields(1, state, locField | accField), KN_OK, message(13, "01000000 01" + loc));
    EXPECT_SENDS(kn_update_real_object_fields(1, state, accField | orientDerivativeField), KN_OK);
    EXPECT_SENDS(kn_set_dr_method(1, DR_ACCELERATION | DR_ORIENTATION), KN_OK, message(20, "01000000 38"));
    EXPECT_SENDS(kn_update_real_object(1, state), KN_OK,
                 message(13, "01000000 7f" + loc + vel + "25 0506 09000000" + acc + "0708"));
    EXPECT_SENDS(kn_update_object_type(1, 0x0801), KN_OK, message(38, "01000000 01080000"));
    EXPECT_SENDS(kn_express_object(1, 4), KN_OK, message(41, "01000000 01 04"));
    EXPECT_SENDS(kn_suppress_object(1, 0), KN_OK, message(41, "01000000 00 00"));

    newObject(eventClass);
    const EventState event{6, {1, 2, 3}, {0, 0, 4}, KN_ORIENT_1_BYTE, {5}, 3};
    EXPECT_SENDS(kn_update_event_object(2, event), KN_OK);
    EXPECT_SENDS(kn_set_event_affected_list(2, Oids{1}), KN_OK);
    EXPECT_SENDS(kn_activate(2), KN_OK,
                 announcement("02000000", "02",
                              "0b e803 06000000" + loc + vel + "24 05" + zeros(35) + "03000000 01 01" + zeros(19)));
    EXPECT_SENDS(kn_update_event_object(2, event), KN_OK,
                 message(39, "02000000 06000000" + loc + vel + "24 05 03000000"));
    EXPECT_SENDS(kn_set_event_affected_list(2, Oids{2, 1}), KN_OK, message(40, "02000000 02 02000000 01000000"));

    newObject(textClass);
    EXPECT_SENDS(kn_update_text_object_write_string(3, 2, "hi"), KN_OK, message(26, "03000000 02 6869" + zeros(78)));
    EXPECT_SENDS(kn_activate(3), KN_OK, announcement("03000000", "03", "03 e803 00"));

    newObject(dataClass);
    object(4).data.size = 201;
    EXPECT_SENDS(kn_activate(4), KN_DATA_OBJECT_TOO_LARGE,
                 announcement("04000000", "04", "03 e803 c8000000" + zeros(200)));
    EXPECT_SENDS(kn_update_data_object(4, Bytes{1, 2}), KN_OK, message(27, "04000000 02000000 0102"));
    EXPECT_SENDS(kn_update_data_object(4, std::span(object(4).data.data).first(1)), KN_OK,
                 message(27, "04000000 01000000 01"));

    activeObjectOf(realClass);
    EXPECT_SENDS(kn_set_real_children(1, Oids{5}), KN_OK, message(29, "01000000 04 01 05000000"));
    EXPECT_EQ(object(5).real.parent_id, noOid);
    EXPECT_SENDS(kn_update_real_object_real_child_num(1, 5, 2), KN_OK, message(29, "01000000 00 05000000 02"));
    EXPECT_EQ(object(5).real.parent_id, 1U);
    EXPECT_SENDS(kn_update_real_object_delete_real_child_num(1, 1), KN_OK, message(29, "01000000 01 01"));
    EXPECT_SENDS(kn_set_dt_children(1, Oids{4, 3}), KN_OK, message(29, "01000000 05 02 04000000 03000000"));
    EXPECT_SENDS(kn_update_real_object_dt_child_num(1, 3, 0), KN_OK, message(29, "01000000 02 03000000 00"));
    EXPECT_SENDS(kn_update_real_object_delete_dt_child_num(1, 1), KN_OK, message(29, "01000000 03 01"));

    const std::vector<FilterTemplate> templates{{anyClass, 2049, 2.0F, 4}};
    EXPECT_SENDS(kn_real_object_filtering_template(templates), KN_OK, message(28, "01000000 05 01080000 00000040 04"));

    EXPECT_SENDS(kn_deactivate(1), KN_OK, deletion(1));
    EXPECT_SENDS(kn_update_real_object_dt_child_num(1, 3, 0), KN_WARN);
    EXPECT_SENDS(kn_delete_object(1), KN_OK);
    EXPECT_SENDS(kn_delete_object(2), KN_OK, deletion(2));
}

TEST_F(Objects, StampAnUpdateWithTheTimeOfTheirPosition)
{
    activeObjectOf(realClass);
    frame(100ms);
    EXPECT_SENDS(kn_update_real_object_fields(1, {}, appField), KN_OK, message(13, "01000000 10 00000000", 1100));
    EXPECT_EQ(object(1).hdr.net_timestamp, 1000);
    EXPECT_SENDS(kn_set_dr_method(1, DR_CUSTOM), KN_OK, message(20, "01000000 40", 1100));
    EXPECT_SENDS(kn_update_real_object_fields(1, {}, appField), KN_OK, message(13, "01000000 10 00000000", 1000));
    EXPECT_SENDS(kn_update_real_object_fields(1, {}, locField), KN_OK, message(13, "01000000 01" + zeros(12), 1100));
}

TEST_F(Objects, RefuseInAFixedOrderAndSendNothing)
{
    const uint32_t real = activeObjectOf(realClass);
    const uint32_t event = activeObjectOf(eventClass);
    const uint32_t data = activeObjectOf(dataClass);
    const uint32_t idle = newObject(realClass);
    const uint32_t free = 9;
    const uint32_t remote = 11;
    const uint32_t beyond = 71;
    deliver(createReal(remote));
    uint32_t worldId = 0;

    const std::pair<int32_t, int32_t> results[] = {
        {kn_activate(0), KN_BAD_OID},
        {kn_activate(12), KN_ERROR},
        {kn_activate(free), KN_OBJECT_NOT_IN_USE},
        {kn_activate(real), KN_OBJECT_ALREADY_ACTIVE},
        {kn_deactivate(12), KN_OBJECT_NOT_IN_USE},
        {kn_deactivate(remote), KN_ERROR},
        {kn_deactivate(idle), KN_OBJECT_NOT_ACTIVE},
        {kn_delete_object(beyond), KN_BAD_OID},
        {kn_get_world_id(idle, worldId), KN_OBJECT_NOT_ACTIVE},
        {kn_name_object("idle", idle), KN_OBJECT_NOT_ACTIVE},
        {kn_set_dr_method(0, 0x01), KN_BAD_OID},
        {kn_set_dr_method(free, 0xc8), KN_BAD_DR_METHOD},
        {kn_set_dr_method(free, 0x48), KN_DR_METHOD_CONFLICT},
        {kn_set_dr_method(data, 0x08), KN_BAD_PARAMETER},
        {kn_update_real_object_fields(0, {}, 0), KN_BAD_PARAMETER},
        {kn_update_real_object(event, {}), KN_BAD_PARAMETER},
        {kn_update_real_object(real, {.loc = {1}, .orient_type = 72}), KN_BAD_PARAMETER},
        {kn_update_event_object(event, {.orient_type = 72}), KN_BAD_PARAMETER},
        {kn_set_event_affected_list(event, Oids(6, real)), KN_BAD_PARAMETER},
        {kn_set_event_affected_list(event, Oids{beyond}), KN_BAD_PARAMETER},
        {kn_set_event_affected_list(event, Oids{real, idle}), KN_OBJECT_NOT_ACTIVE},
        {kn_update_data_object(data, Bytes(201)), KN_BAD_PARAMETER},
        {kn_update_text_object_write_string(data, 0, ""), KN_BAD_PARAMETER},
        {kn_set_real_children(free, Oids{beyond}), KN_OBJECT_NOT_IN_USE},
        {kn_set_real_children(real, Oids(4, remote)), KN_BAD_PARAMETER},
        {kn_set_real_children(real, Oids{idle}), KN_BAD_PARAMETER},
        {kn_set_dt_children(real, Oids(17, data)), KN_BAD_PARAMETER},
        {kn_set_dt_children(real, Oids{data, remote}), KN_BAD_PARAMETER},
        {kn_update_real_object_real_child_num(free, beyond, 0), KN_BAD_OID},
        {kn_update_real_object_real_child_num(real, idle, 3), KN_BAD_PARAMETER},
        {kn_update_real_object_dt_child_num(free, beyond, 0), KN_OBJECT_NOT_IN_USE},
        {kn_update_real_object_dt_child_num(real, beyond, 0), KN_BAD_OID},
        {kn_update_real_object_delete_dt_child_num(real, 0), KN_BAD_PARAMETER},
        {kn_read_data_object_d(idle, nullptr, 0), KN_OBJECT_NOT_ACTIVE},
        {kn_read_data_object_duo(real, nullptr, 0), KN_BAD_PARAMETER},
        {kn_read_data_object_duo(data, nullptr, 0), KN_NO_OBJECT},
        {kn_suppress_object(idle, 2), KN_OBJECT_NOT_ACTIVE},
        {kn_express_object(real, 2), KN_BAD_PARAMETER},
        {kn_real_object_filtering_template(std::vector<FilterTemplate>(21)), KN_BAD_PARAMETER},
    };
    for (const auto& row : results)
        EXPECT_EQ(row.first, row.second) << "row " << &row - results;
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_EQ(object(real).real.loc, Vector3{});
}

using Local = Started;

TEST_F(Local, WalksGoNewestFirstAndEndAtADeletedObject)
{
    for (const uint8_t objectClass : {realClass, textClass, realClass, dataClass, realClass})
        newObject(objectClass);
    kn_update_real_object_real_child_num(1, 3, 0);

    uint32_t oid = 5;
    kn_object* found = nullptr;
    const auto walk = [&](auto first, auto next) {
        Oids met;
        for (int32_t result = first(oid, found); result == KN_OK; result = next(oid, found))
            met.push_back(found->hdr.oid);
        EXPECT_TRUE(oid == noOid && found == nullptr);
        return met;
    };
    EXPECT_THAT(walk(kn_first_real_object, kn_next_real_object), ElementsAre(5, 3, 1));
    EXPECT_THAT(walk(kn_first_root_real_object, kn_next_root_real_object), ElementsAre(5, 1));
    EXPECT_THAT(walk(kn_first_event_object, kn_next_event_object), IsEmpty());
    EXPECT_THAT(walk(kn_first_text_object, kn_next_text_object), ElementsAre(2));
    EXPECT_THAT(walk(kn_first_data_object, kn_next_data_object), ElementsAre(4));

    // The walk must not stray into the free list, where oid 1 now follows oid 5.
    ASSERT_EQ(kn_next_real_object(oid, found), KN_OK);
    kn_delete_object(oid);
    kn_delete_object(1);
    EXPECT_EQ(kn_next_real_object(oid, found), KN_NO_OBJECT);
}

TEST_F(Local, DiagnosticsDescribeEachClass)
{
    for (const uint8_t objectClass : {realClass, eventClass, textClass, dataClass, dataClass})
        newObject(objectClass);
    kn_set_dr_method(1, DR_ACCELERATION | DR_ORIENTATION);
    kn_update_real_object(1, {{1, -2.5, 3}, {}, {}, KN_ORIENT_2_BYTE, {5, 200}, {7, 8}, 0xab});
    kn_update_real_object_dt_child_num(1, 4, 0);
    object(1).setName(textField<Name>("twenty letters long!"));
    object(2).event.num_objects_affected = 2;
    kn_update_data_object(4, Bytes(21, 0x0f));

    EXPECT_EQ(printedBy([] { kn_print_object(1); }),
              "-- Object    1\n"
              "  class: 1 type:   7 owner:   0 world_id:   0 oid 1\n"
              "  timestamp 0  net_timestamp 0\n"
              "  status: 0x3d (IN_USE, HAS_NAME, DR_VELOCITY, DR_ACCELERATION, DR_ORIENTATION)\n"
              "  name: twenty letters long!\n"
              "  loc:      1.00    -2.50     3.00\n"
              "  vel:      0.00     0.00     0.00\n"
              "  acc:      0.00     0.00     0.00\n"
              "  app: 0xab\n"
              "  orient: 2 byte(s): 5 200 \n"
              "  orient derivative: 2 byte(s): 7 8 \n"
              "  parent_id 0\n"
              "  num_real_children 0 - \n"
              "  num_dt_children 1 - 4 \n"
              "-- end object 1\n");
    EXPECT_THAT(printedBy([] { kn_print_object(2); }),
                HasSubstr("0.00 \n  timeout 0\n  num_objects_affected = 2\n  affected ids: 0 0 \n-- end"));
    EXPECT_THAT(printedBy([] { kn_print_object(3); }),
                HasSubstr("(IN_USE)\n  send_to_all == KN_FALSE\n"
                          "  current_read_string 0, current_write_string 0, read_last KN_TRUE\n"));
    EXPECT_THAT(printedBy([] { kn_print_object(4); }),
                testing::AllOf(HasSubstr("  data size 21\n  data:\n  0xf 0xf "), HasSubstr("0xf \n  0xf \n-- end")));

    EXPECT_THAT(kn_status_string(0xff), testing::EndsWith("DR_ORIENTATION, DR_CUSTOM"));
    EXPECT_STREQ(kn_error_name(-33), "KN_PING_LOOP_TIMED_OUT");
    EXPECT_STREQ(kn_error_name(-10), "Unknown!!");
    EXPECT_STREQ(kn_status_string(0x80), "null status");
    // Each name holds while others are asked for.
    const std::vector<std::string_view> orientNames{
        kn_orient_type_name(0),  kn_orient_type_name(8),  kn_orient_type_name(9),  kn_orient_type_name(17),
        kn_orient_type_name(18), kn_orient_type_name(35), kn_orient_type_name(36), kn_orient_type_name(60),
        kn_orient_type_name(71), kn_orient_type_name(72)};
    EXPECT_THAT(orientNames,
                ElementsAre("KN_ORIENT_1_FLOAT", "KN_ORIENT_9_FLOAT", "KN_ORIENT_1_LONG", "KN_ORIENT_9_LONG",
                            "KN_ORIENT_1_SHORT", "KN_ORIENT_18_SHORT", "KN_ORIENT_1_BYTE", "KN_ORIENT_25_BYTE",
                            "KN_ORIENT_36_BYTE", "bad orientation type"));

    // A record of no class is not counted.
    kn_object& classless = object(newObject(dataClass));
    classless.hdr.objectClass = UINT8_MAX;
    const test::ScratchFolder folder;
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(kn_write_status_file(), KN_OK);
    std::string text;
    std::getline(std::ifstream("kn_status.txt"), text, '\0');
    std::filesystem::current_path(home);
    classless.hdr.objectClass = dataClass;
    EXPECT_EQ(text, "Kinetra status\n\nNumber of real object is 1\nNumber of event object is 1\n"
                    "Number of data object is 2\nNumber of text object is 1\n");
}

} // namespace
} // namespace kn
