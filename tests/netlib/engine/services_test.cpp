// What the caller asks of the server and hears back: names, data, text and the game master.
#include "tests/netlib/engine/fixture.h"

namespace kn {
namespace {

using test::clock::elapsed;

// What the callbacks have been told, one line each.
std::vector<std::string> calls;

template <typename... Numbers>
void note(Numbers... numbers)
{
    std::string line;
    ((line += (line.empty() ? "" : " ") + std::to_string(numbers)), ...);
    calls.push_back(line);
}

std::vector<std::string> takeCalls()
{
    return std::exchange(calls, {});
}

using Names = Connected;

TEST_F(Names, AreCheckedWithTheServerWithinTenSeconds)
{
    Bytes answer;
    peer.script = [&](const Bytes& heard) {
        if (heard[1] == 24 && !answer.empty())
            peer.send(answer);
        return false;
    };
    const auto serving = peer.serve();
    uint32_t oid = noOid;

    answer = message(25, "00 01000000 00");
    EXPECT_EQ(kn_new_named_object("abcdefghijklmnopqrstuvwxyz", textClass, 7, oid), KN_NAME_TAKEN);
    EXPECT_THAT(sent(), ElementsAre(message(12, "01000000 00000000 03 07000000 01000000 00000000 03 e803 00"),
                                    message(24, "01000000 00 6162636465666768696a 6b6c6d6e6f7071727374")));
    EXPECT_EQ(object(oid).hdr.status, IN_USE | ACTIVE);

    // Neither another selector nor setting the clock ends the wait, or lengthens it.
    answer = message(25, "01 01000000 02") + message(23, "", 50'000);
    peer.turn = 100ms;
    const auto start = elapsed();
    EXPECT_EQ(kn_name_object("late", oid), KN_TIMEOUT);
    EXPECT_GE(elapsed() - start, 10s);
    EXPECT_LT(elapsed() - start, 10'500ms);
    EXPECT_EQ(object(oid).hdr.name, Name{});

    peer.turn = 0ms;
    answer = message(25, "07 00000000 00");
    EXPECT_EQ(kn_name_object("abcdefghijklmnopqrstuvwxyz", oid), KN_OK);
    EXPECT_EQ(object(oid).hdr.status, IN_USE | ACTIVE | HAS_NAME);
    EXPECT_EQ(platform::fieldText(object(oid).hdr.name), "abcdefghijklmnopqrst");

    kn_register_event_callback([](uint32_t, const kn_event_part*, uintptr_t) { kn_delete_object(1); }, 0);
    answer = createEvent(11) + answer;
    EXPECT_EQ(kn_name_object("gone", oid), KN_OBJECT_NOT_IN_USE);
}

TEST_F(Names, AreFoundLocallyOrThroughTheLatestCallback)
{
    uint8_t objectClass = 0;
    uint32_t type = 0;
    uint32_t oid = noOid;
    const auto find = [&](std::string_view name, uintptr_t user) {
        return kn_find_named_object(
            name, objectClass, type, oid, [](uint8_t found, uint32_t at, uintptr_t word) { note(found, at, word); },
            user);
    };
    deliver(createData(11) + message(24, "0b000000 01 6162 00" + std::string(34, 'f')) + message(25, "01 0b000000 01"));
    EXPECT_SENDS(find("ab", 1), KN_OK);
    EXPECT_EQ(std::tuple(objectClass, type, oid), std::tuple(dataClass, 7U, 11U));
    EXPECT_SENDS(find("a", 2), KN_CHECKING_SERVER, message(24, "00000000 01 61" + zeros(19)));

    // The name does not pass to the oid's next object.
    deliver(deletion(11) + createData(11));
    EXPECT_EQ(find("ab", 3), KN_CHECKING_SERVER);
    deliver(message(25, "00 00000000 01") + message(25, "01 0c000000 01"));
    EXPECT_THAT(takeCalls(), ElementsAre("0 0 3", "1 12 3"));
}

void noteData(uint32_t oid, uint32_t size, const uint8_t* data, uintptr_t user)
{
    note(oid, size, data[0], user);
}

Bytes dataUpdate(uint8_t oid, uint8_t value)
{
    return message(27, Bytes{oid, 0, 0, 0, 2, 0, 0, 0, value, 0});
}

using Reads = Connected;

TEST_F(Reads, AreServedOnceAndSubscriptionsUntilWithdrawn)
{
    deliver(createData(11) + createData(12));
    EXPECT_SENDS(kn_read_data_object_duo(11, noteData, 1), KN_OK, message(30, "01 0b000000"));
    EXPECT_SENDS(kn_read_data_object_d(11, noteData, 2), KN_OK, message(30, "00 0b000000"));
    kn_read_data_object_d(11, noteData, 3);
    kn_read_data_object_duo(12, noteData, 4);
    deliver(dataUpdate(11, 50) + dataUpdate(11, 51));
    EXPECT_THAT(takeCalls(), ElementsAre("11 2 50 3", "11 2 50 1", "11 2 51 1"));
    std::span<const uint8_t> data;
    EXPECT_EQ(kn_read_data_object_i(11, data), KN_OK);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{51, 0}));

    sent();
    EXPECT_SENDS(kn_suppress_object(11, 0), KN_OK, message(30, "02 0b000000"));
    EXPECT_SENDS(kn_suppress_object(11, 0), KN_OK, message(41, "0b000000 00 00"));
    deliver(dataUpdate(11, 52) + dataUpdate(12, 53));
    EXPECT_THAT(takeCalls(), ElementsAre("12 2 53 4"));

    // Reads end with their object.
    kn_read_data_object_d(12, noteData, 5);
    deliver(deletion(12) + createData(12) + dataUpdate(12, 54));
    EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(Reads, AreLimitedTo49OfEachKind)
{
    Bytes objects;
    for (uint8_t oid = 11; oid <= 60; ++oid)
        objects = objects + createData(oid);
    deliver(objects);
    for (uint32_t oid = 11; oid < 60; ++oid) {
        ASSERT_EQ(kn_read_data_object_d(oid, noteData, oid), KN_OK);
        ASSERT_EQ(kn_read_data_object_duo(oid, noteData, 100 + oid), KN_OK);
    }
    sent();
    EXPECT_SENDS(kn_read_data_object_d(60, noteData, 0), KN_MAXED_DO_DEFERRED_READS);
    EXPECT_SENDS(kn_read_data_object_duo(11, noteData, 0), KN_MAXED_DO_UPDATE_READS);
    EXPECT_SENDS(kn_read_data_object_d(60, nullptr, 0), KN_OK, message(30, "00 3c000000"));
    EXPECT_EQ(kn_read_data_object_duo(11, nullptr, 0), KN_OK);
    EXPECT_EQ(kn_read_data_object_duo(60, noteData, 160), KN_OK);
    deliver(dataUpdate(59, 1) + dataUpdate(60, 2));
    EXPECT_THAT(takeCalls(), ElementsAre("59 2 1 59", "59 2 1 159", "60 2 2 160"));
}

TEST_F(Reads, SurviveWhatACallbackDoesToThem)
{
    deliver(createData(11) + createData(12) + createData(13));
    kn_read_data_object_d(11, noteData, 1);
    kn_read_data_object_d(
        12,
        [](uint32_t oid, uint32_t, const uint8_t*, uintptr_t) {
            kn_delete_object(11); // moves this entry down the table
            kn_read_data_object_d(oid, noteData, 2);
            kn_read_data_object_duo(oid, noteData, 3);
        },
        0);
    kn_read_data_object_d(
        13, [](uint32_t oid, uint32_t, const uint8_t*, uintptr_t) { kn_delete_object(oid); }, 0);
    kn_read_data_object_duo(13, noteData, 4);

    deliver(dataUpdate(12, 50) + dataUpdate(12, 51) + dataUpdate(13, 52));
    EXPECT_THAT(takeCalls(), ElementsAre("12 2 50 3", "12 2 51 3"));
    EXPECT_THAT(listed(dataClass), ElementsAre(12));
}

using Text = Connected;

TEST_F(Text, GoesRoundARingOfTwentyLinesWhoseBuffersReturnToThePool)
{
    const auto line = [](uint8_t oid, uint8_t attr) { return message(26, Bytes{oid, 0, 0, 0, attr} + Bytes(80, 'x')); };
    const auto readAll = [](uint32_t oid) {
        Bytes attrs;
        uint8_t attr = 0;
        std::string_view text;
        int32_t result = KN_OK;
        while ((result = kn_update_text_object_read_string(oid, attr, text)) == KN_OK) {
            EXPECT_EQ(text, std::string(80, 'x'));
            attrs.push_back(attr);
        }
        EXPECT_EQ(result, KN_TEXT_OBJ_EMPTY);
        return attrs;
    };
    deliver(createText(11) + createText(12) + line(11, 100));
    EXPECT_THAT(readAll(11), ElementsAre(100));

    Bytes lines;
    Bytes attrs;
    for (uint8_t attr = 0; attr < 20; ++attr) {
        lines = lines + line(11, attr);
        attrs.push_back(attr);
    }
    deliver(lines);
    EXPECT_EQ(kn_update_text_object_write_string_no_send(11, 0, ""), KN_TEXT_OBJ_FULL);
    EXPECT_EQ(readAll(11), attrs);

    // One buffer is left, until the first object is released.
    deliver(line(12, 1) + line(12, 2) + deletion(11));
    deliver(line(12, 3));
    EXPECT_THAT(readAll(12), ElementsAre(1, 3));
}

using GameMaster = Connected;

TEST_F(GameMaster, IsFoundAndCalledWithUpToTwentyCallsPending)
{
    std::array<uint8_t, 200> result{};
    const auto call = [&](uint16_t master, uint32_t number, size_t size = 1) {
        return kn_call_game_master(
            master, 8, Bytes(size, 0xaa), result.data(),
            [](uint32_t request, uint32_t length, void* buffer, uint32_t callNumber, uintptr_t user) {
                note(request, length, *static_cast<uint8_t*>(buffer), callNumber, user);
            },
            number, 6);
    };
    const auto noteFound = [](uint16_t master, uint32_t number, uintptr_t user) { note(master, number, user); };
    EXPECT_SENDS(call(0, 1), KN_BAD_PARAMETER);
    EXPECT_SENDS(kn_find_game_master(Bytes(201), noteFound, 9, 5), KN_BAD_PARAMETER);
    EXPECT_SENDS(kn_find_game_master(Bytes{1, 2, 3}, noteFound, 9, 5), KN_OK, message(32, "03000000 010203 09000000"));
    deliver(message(33, "0400 09000000"));
    EXPECT_THAT(takeCalls(), ElementsAre("4 9 5"));

    EXPECT_SENDS(call(4, 1), KN_OK, message(34, "0400 08000000 01000000 aa 01000000"));
    EXPECT_THAT((std::array{call(3, 2), call(4, 0), call(4, 1), call(4, 2, 201)}), testing::Each(KN_BAD_PARAMETER));
    for (uint32_t number = 2; number <= 20; ++number)
        EXPECT_EQ(call(4, number, 200), KN_OK);
    EXPECT_EQ(call(4, 21), KN_CALLBACKS_FULL);

    // Only the first is a pending call's result: then come a repeat, the number of a free row, and too many bytes.
    deliver(message(37, "02000000 0708 05000000") + message(37, "01000000 09 05000000") +
            message(37, "01000000 09 00000000") + message(37, "c9000000" + zeros(201) + "06000000"));
    EXPECT_THAT(takeCalls(), ElementsAre("8 2 7 5 6"));
    EXPECT_EQ(result[0], 7);
    EXPECT_EQ(call(4, 21), KN_OK);
}

TEST_F(GameMaster, RegistersAndAnswers)
{
    const Bytes forwarded = message(35, "0300 08000000 02000000 0102 09000000");
    deliver(forwarded);
    const auto answer = [](uint16_t caller, uint32_t request, uint32_t size, const void* data, uint32_t number,
                           uintptr_t user) {
        note(request, user);
        kn_return_game_master_result(caller, {static_cast<const uint8_t*>(data), size}, number);
    };
    EXPECT_SENDS(kn_register_game_master(false, false, nullptr, 0), KN_OK, message(31, "00"));
    EXPECT_SENDS(kn_register_game_master(true, false, nullptr, 0), KN_OK, message(31, "02"));
    EXPECT_SENDS(kn_register_game_master(true, true, answer, 5), KN_OK, message(31, "06"));
    EXPECT_SENDS(deliver(forwarded), KN_OK, message(36, "09000000 0300 02000000 0102"));
    EXPECT_THAT(takeCalls(), ElementsAre("8 5"));
    EXPECT_SENDS(kn_return_game_master_result(3, Bytes(201), 9), KN_BAD_PARAMETER);
}

} // namespace
} // namespace kn
