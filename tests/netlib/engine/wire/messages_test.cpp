// Every message, in both directions, against bytes written out by hand.
#include "netlib/engine/wire/messages.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>

namespace kn {
namespace {

using platform::ByteReader;
using test::hex;

constexpr uint16_t stamp = 0x3039;

std::string repeat(const std::string& text, size_t times)
{
    return times == 0 ? "" : text + repeat(text, times - 1);
}

std::vector<uint8_t> bytesOf(const kn_netmsg& message)
{
    return {message.bytes().begin(), message.bytes().end()};
}

// The value encodes to exactly these bytes, they decode to the value, and no shorter body decodes at all.
template <typename Value, typename Encode, typename Decode>
void expectBothWays(Encode encode, Decode decode, const Value& value, const std::string& text)
{
    SCOPED_TRACE(text);
    const auto bytes = hex(text);
    EXPECT_EQ(bytesOf(encode(stamp, value)), bytes);

    const auto body = std::span(bytes).subspan(headerSize);
    EXPECT_TRUE(decode(ByteReader(body)) == value);
    for (size_t size = 0; size < body.size(); ++size)
        EXPECT_FALSE(decode(ByteReader(body.first(size)))) << size;

    const size_t listed = sizeof_kn_netmsg(MessageType{bytes[1]});
    EXPECT_TRUE(listed == bytes.size() || listed == headerSize);
}

const std::string locAndVel = "0000803f 00000040 00004040  000080bf 00000000 0000003f ";
const std::string accBytes = "00008040 00000041 00008041 ";
const RealState plainReal{
    .loc = {1, 2, 3}, .vel = {-1, 0, 0.5F}, .orient_type = KN_ORIENT_2_BYTE, .orient = {0xA1, 0xA2}, .app = 0x11223344};
const EventState event{500, {1, 2, 3}, {-1, 0, 0.5F}, KN_ORIENT_2_BYTE, {0xA1, 0xA2}, 0x11223344};
const DataBlock threeBytes{{1, 2, 3}, 3};

RealState fullReal()
{
    RealState state = plainReal;
    state.acc = {4, 8, 16};
    state.orient_derivative = {0xD1, 0xD2};
    return state;
}

TEST(Messages, CreateCarriesEachClass)
{
    const auto check = [](uint8_t status, const ClassContent& content, const std::string& length,
                          const std::string& objectClass, const std::string& statusByte, const std::string& rest) {
        const Name name = status & HAS_NAME ? textField<Name>("abc") : Name{};
        expectBothWays(net_construct_ocm, net_process_ocm_buf,
                       ObjectCreate{0x105, 2, 0x801, 6, 0x0A0B0C0D, status, 0x1234, name, content},
                       length + "0c 3930 05010000 02000000" + objectClass + "01080000 06000000 0d0c0b0a" + statusByte +
                           "3412" + rest);
    };
    const std::string real = locAndVel + "25 a1a2 44332211 ";
    RealState accelerating = plainReal;
    accelerating.acc = fullReal().acc;
    check(0x0B, plainReal, "3b", "01", "0b", real);
    check(0x1B, accelerating, "47", "01", "1b", real + accBytes);
    check(0x3B, fullReal(), "49", "01", "3b", real + accBytes + "d1d2");

    const std::string eventBytes = "f4010000" + locAndVel + "25 a1a2" + repeat("00", 34) + "44332211";
    check(0x0B, EventContent{event, {}}, "62", "02", "0b", eventBytes + "00");
    check(0x0B, EventContent{event, {{7}, 1}}, "76", "02", "0b", eventBytes + "01 07000000" + repeat("00", 16));

    check(0x03, TextState{1}, "1d", "03", "03", "01");
    check(0x03, threeBytes, "23", "04", "03", "03000000 010203");
    check(0x07, DataBlock::of(hex(repeat("5a", 200))), "fc", "04", "07",
          "616263" + repeat("00", 17) + "c8000000" + repeat("5a", 200));
}

TEST(Messages, UpdateCarriesOnlyTheFieldsItNames)
{
    const auto check = [](uint8_t held, const ObjectUpdate& update, const std::string& text) {
        expectBothWays([](uint16_t at,
                          const ObjectUpdate& u) { return net_construct_oum(at, u.id, u.ival_names, u.state).value(); },
                       [held](ByteReader in) { return net_process_oum_buf(in, held); }, update, text);
    };
    // A type that travels sizes the blocks; otherwise the one that the receiver holds does.
    check(KN_ORIENT_9_FLOAT, {5, 0x7F, fullReal()},
          "36 0d 3930 05000000 7f" + locAndVel + "25 a1a2 44332211" + accBytes + "d1d2");
    check(KN_ORIENT_3_BYTE, {5, 0x18, {.orient_type = KN_ORIENT_3_BYTE, .orient = {1, 2, 3}, .app = 9}},
          "10 0d 3930 05000000 18 010203 09000000");
    check(0, {5, 0x82, {.vel = {4, 8, 16}}}, "15 0d 3930 05000000 82" + accBytes);
    EXPECT_FALSE(net_construct_oum(stamp, 5, 0, plainReal));
}

TEST(Messages, AnUpdateLeavesTheFieldsThatItDoesNotName)
{
    RealState state{.orient_type = KN_ORIENT_1_BYTE, .orient = {1, 2, 3}, .app = 7};
    copyRealFields(state, fullReal(), velField | orientField);
    EXPECT_EQ(state,
              (RealState{.vel = plainReal.vel, .orient_type = KN_ORIENT_1_BYTE, .orient = {0xA1, 2, 3}, .app = 7}));
    state = {};
    copyRealFields(state, fullReal(), allRealFields);
    EXPECT_EQ(state, fullReal());
}

TEST(Messages, DeleteAndEventMessages)
{
    expectBothWays(net_construct_odm, net_process_odm_buf, 9999U, "08 0e 3930 0f270000");
    expectBothWays(net_construct_eoum, net_process_eoum_buf, EventUpdate{5, event},
                   "2b 27 3930 05000000 f4010000" + locAndVel + "25 a1a2 44332211");
    expectBothWays(net_construct_eo_aol, net_process_eo_aol_buf, AffectedUpdate{5, {{7, 0, 0xFFFFFFFF}, 3}},
                   "15 28 3930 05000000 03 07000000 00000000 ffffffff");
}

TEST(Messages, ChildUpdateInItsSixForms)
{
    const std::pair<ChildUpdate, std::string> cases[] = {
        {{5, ChildChange::SetRealSlot, 2, {{7}, 1}}, "0e 1d 3930 05000000 00 07000000 02"},
        {{5, ChildChange::DeleteRealSlot, 1, {}}, "0a 1d 3930 05000000 01 01"},
        {{5, ChildChange::SetDtSlot, 0, {{7}, 1}}, "0e 1d 3930 05000000 02 07000000 00"},
        {{5, ChildChange::DeleteDtSlot, 15, {}}, "0a 1d 3930 05000000 03 0f"},
        {{5, ChildChange::RealList, 0, {{7, 8, 9}, 3}}, "16 1d 3930 05000000 04 03 07000000 08000000 09000000"},
        {{5, ChildChange::DtList, 0, {}}, "0a 1d 3930 05000000 05 00"},
        {{5, ChildChange::DtList, 0, ChildList::of(std::vector<uint32_t>(16, 7))},
         "4a 1d 3930 05000000 05 10" + repeat("07000000", 16)},
    };
    for (const auto& [update, text] : cases)
        expectBothWays(net_construct_child_update, net_process_child_update_msg_buf, update, text);
}

TEST(Messages, ControlMessages)
{
    EXPECT_EQ(bytesOf(net_construct_close(stamp)), hex("04 15 3930"));
    EXPECT_EQ(bytesOf(net_construct_ping(stamp)), hex("04 16 3930"));
    EXPECT_EQ(bytesOf(net_construct_time(stamp)), hex("04 17 3930"));
    expectBothWays(net_construct_cmt, net_process_cmt_buf, ClientAnnouncement{1, 30, 60, 7},
                   "0f 0b 3930 01 1e000000 3c000000 0700");
    expectBothWays(net_construct_object_world_id, net_process_object_world_id_buf, WorldIdUpdate{5, 0x01020304},
                   "0c 13 3930 05000000 04030201");
    expectBothWays(net_construct_dr_method, net_process_dr_method_buf, DrMethodUpdate{5, 0x18},
                   "09 14 3930 05000000 18");
    expectBothWays(net_construct_name, net_process_name_buf, NameMessage{0, NameSelector::Find, textField<Name>("ab")},
                   "1d 18 3930 00000000 01 6162" + repeat("00", 18));
    expectBothWays(net_construct_name, net_process_name_buf,
                   NameMessage{5, NameSelector::Check, textField<Name>(repeat("a", 25))},
                   "1d 18 3930 05000000 00" + repeat("61", 20));
    expectBothWays(net_construct_name_result, net_process_name_result_buf, NameResult{2, 0, NameSelector::Find},
                   "0a 19 3930 02 00000000 01");
    expectBothWays(net_construct_uro_type, net_process_uro_type_buf, TypeUpdate{5, 2049},
                   "0c 26 3930 05000000 01080000");
    expectBothWays(net_construct_express_suppress, net_process_express_suppress_buf,
                   InterestChange{5, Interest::Express, 4}, "0a 29 3930 05000000 01 04");
    expectBothWays(net_construct_time_offset, net_process_time_offset_buf, int16_t{-5}, "06 2a 3930 fbff");
    expectBothWays(net_construct_change_connection, net_process_change_connection_buf, Protocol::Udp, "05 2b 3930 01");
    expectBothWays(net_construct_udp_port_num, net_process_udp_port_num_buf, uint16_t{0xFFFE}, "08 2c 3930 feff0000");
    expectBothWays(net_construct_resend_udp, net_process_resend_udp_buf, uint8_t{200}, "05 2d 3930 c8");
}

TEST(Messages, TextDataAndFilterMessages)
{
    expectBothWays(net_construct_text_write, net_process_text_write_buf, TextWrite{5, 9, textField<TextLine>("hi")},
                   "59 1a 3930 05000000 09 6869" + repeat("00", 78));
    expectBothWays(net_construct_dou, net_process_dou_buf, DataUpdate{5, threeBytes},
                   "0f 1b 3930 05000000 03000000 010203");
    expectBothWays(net_construct_dou, net_process_dou_buf, DataUpdate{5, {}}, "0c 1b 3930 05000000 00000000");
    expectBothWays(net_construct_data_object_read, net_process_data_object_read_buf, DataRead{ReadMode::Unsubscribe, 5},
                   "09 1e 3930 02 05000000");
    expectBothWays(net_construct_filter_template, net_process_filter_template_buf,
                   FilterTemplates{{{{realClass, 9, 2, 4}, {anyClass, 2049, FLT_MAX, 0}}}, 2},
                   "1c 1c 3930 02000000  01 09000000 00000040 04  05 01080000 ffff7f7f 00");
}

TEST(Messages, GameMasterMessages)
{
    const GameMasterCall call{0x0102, 7, threeBytes, 9};
    expectBothWays(net_construct_game_master_mode, net_process_game_master_mode_buf, GameMasterMode::Second,
                   "05 1f 3930 06");
    expectBothWays(net_construct_find_game_master, net_process_find_game_master_buf, NumberedBlock{threeBytes, 9},
                   "0f 20 3930 03000000 010203 09000000");
    expectBothWays(net_construct_found_game_master, net_process_found_game_master_buf, GameMasterFound{0x0102, 9},
                   "0a 21 3930 0201 09000000");
    expectBothWays(net_construct_call_game_master, net_process_call_game_master_buf, call,
                   "15 22 3930 0201 07000000 03000000 010203 09000000");
    expectBothWays(net_construct_fwd_call_game_master, net_process_fwd_call_game_master_buf, call,
                   "15 23 3930 0201 07000000 03000000 010203 09000000");
    expectBothWays(net_construct_game_master_result, net_process_game_master_result_buf,
                   GameMasterResult{9, 0x0102, threeBytes}, "11 24 3930 09000000 0201 03000000 010203");
    expectBothWays(net_construct_fwd_result_from_game_master, net_process_fwd_result_from_game_master_buf,
                   NumberedBlock{threeBytes, 9}, "0f 25 3930 03000000 010203 09000000");
}

// The body is read with one value in the place of the "#", and refused with the other. Bytes are never what it lacks.
template <typename Decode>
void expectLimit(Decode decode, const std::string& body, const std::string& within, const std::string& beyond)
{
    const auto with = [&](const std::string& value) {
        const auto bytes = hex(std::string(body).replace(body.find('#'), 1, value) + repeat("01000000", 70));
        return decode(ByteReader(bytes)).has_value();
    };
    EXPECT_TRUE(with(within)) << body << " with " << within;
    EXPECT_FALSE(with(beyond)) << body << " with " << beyond;
}

TEST(Messages, RefuseWhatIsBeyondTheDataModel)
{
    const auto update = [](ByteReader in) { return net_process_oum_buf(in, 0); };
    const auto children = net_process_child_update_msg_buf;
    const auto create = [](const std::string& objectClass) {
        return "05000000 00000000" + objectClass + "00000000 00000000 00000000 03 0000 ";
    };
    for (const std::string badOid : {"00000000", "10270000", "05000100"}) {
        const auto expectOid = [&](auto decode, const std::string& body) {
            expectLimit(decode, body, "0f270000", badOid);
        };
        expectOid(net_process_ocm_buf, "# 00000000 03");
        expectOid(net_process_oum_id_buf, "#");
        expectOid(update, "#");
        expectOid(net_process_odm_buf, "#");
        expectOid(net_process_eoum_buf, "#");
        expectOid(net_process_eo_aol_buf, "#");
        expectOid(children, "# 01");
        expectOid(children, "05000000 00 #");
        expectOid(children, "05000000 05 02 07000000 #");
        expectOid(net_process_object_world_id_buf, "#");
        expectOid(net_process_dr_method_buf, "#");
        expectOid(net_process_uro_type_buf, "#");
        expectOid(net_process_express_suppress_buf, "#");
        expectOid(net_process_text_write_buf, "#");
        expectOid(net_process_dou_buf, "#");
        expectOid(net_process_data_object_read_buf, "00 #");
    }
    expectLimit(net_process_ocm_buf, create("#"), "01", "00");
    expectLimit(net_process_ocm_buf, create("#"), "04", "05");
    expectLimit(net_process_ocm_buf, create("01") + locAndVel + "#", "47", "48");
    expectLimit(net_process_ocm_buf, create("02") + "00000000" + locAndVel + "#", "47", "48");
    expectLimit(net_process_ocm_buf, create("02") + repeat("00", 69) + "#", "05", "06");
    expectLimit(net_process_ocm_buf, create("04") + "#", "c8000000", "c9000000");
    expectLimit(update, "05000000 04 #", "47", "48");
    expectLimit(net_process_eoum_buf, "05000000 00000000" + locAndVel + "#", "47", "48");
    expectLimit(net_process_eo_aol_buf, "05000000 #", "05", "06");
    expectLimit(children, "05000000 # 00", "05", "06");
    expectLimit(children, "05000000 00 07000000 #", "02", "03");
    expectLimit(children, "05000000 01 #", "02", "03");
    expectLimit(children, "05000000 02 07000000 #", "02", "03");
    expectLimit(children, "05000000 03 #", "0f", "10");
    expectLimit(children, "05000000 04 #", "03", "04");
    expectLimit(children, "05000000 05 #", "10", "11");
    expectLimit(net_process_dou_buf, "05000000 #", "c8000000", "01010000");
    expectLimit(net_process_udp_port_num_buf, "#", "ffff0000", "00000100");
    expectLimit(net_process_filter_template_buf, "#" + repeat("01", 210), "14000000", "15000000");
    expectLimit(net_process_filter_template_buf, "01000000 #", "05", "06");
    expectLimit(net_process_find_game_master_buf, "#", "c8000000", "c9000000");
    expectLimit(net_process_fwd_call_game_master_buf, "0100 00000000 #", "c8000000", "ffffffff");
    expectLimit(net_process_game_master_result_buf, "00000000 0100 #", "c8000000", "c9000000");
}

TEST(Messages, TypesHaveTheirLengthsAndChannels)
{
    const std::vector<int> lengths{15, 4, 4, 8, 4, 4, 4, 4, 12, 9,  4, 4, 4,  29, 10, 89, 4, 4,
                                   4,  9, 5, 4, 4, 4, 4, 4, 4,  12, 4, 4, 10, 6,  5,  8,  5, 4};
    const std::set<int> tcpOnly{11, 15, 16, 17, 18, 21, 28, 30, 31, 32, 34, 36, 43, 44, 45};
    testing::internal::CaptureStdout();
    for (uint8_t type = 10; type <= 47; ++type) {
        EXPECT_EQ(sizeof_kn_netmsg(MessageType{type}), type == 10 || type == 47 ? 0 : lengths[type - 11]) << +type;
        EXPECT_EQ(kn_choose_socket(MessageType{type}, 1, 2), tcpOnly.contains(type) ? 1 : 2) << +type;
        EXPECT_EQ(kn_choose_socket(MessageType{type}, 1, 0), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), repeat("weird msg type in sizeof_kn_netmsg()\n", 2));
}

TEST(Messages, StampsAreComparedAcrossTheWrap)
{
    EXPECT_DOUBLE_EQ(kn_timestamp_delta(65000, 500), 1.036);
    EXPECT_DOUBLE_EQ(kn_timestamp_delta(1000, 900), -0.1);
    EXPECT_DOUBLE_EQ(kn_timestamp_delta(0, 64000), 64.0);
    EXPECT_DOUBLE_EQ(kn_timestamp_delta(0, 64001), -1.535);
}

} // namespace
} // namespace kn
