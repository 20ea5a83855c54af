// The engine itself, in this process, through the server: what it sent on one connection stays with that connection.
#include "netlib/engine/engine.h"
#include "netlib/engine/transport/channels.h"
#include "standins/server/framing.h"
#include "standins/server/object.h"
#include "tests/standins/server/loopback.h"
#include "tests/world/world.h"

#include <thread>

namespace test {
namespace {

using namespace kn;

constexpr uint32_t localOids = 10;
constexpr uint32_t remoteOids = 20;

// A client of the bare protocol that wants real objects of one type, and counts what the server shows it of them. The
// session manager's own objects are left out.
class Observer {
public:
    Observer(uint16_t port, uint32_t type) : client_(port, localOids, remoteOids, type) {}

    void receive()
    {
        client_.receive([this](const kn_netmsg& message) { apply(message); });
    }

    std::map<uint32_t, uint32_t> types; // of the objects held, by oid
    int creates = 0;
    int deletes = 0;

private:
    void apply(const kn_netmsg& message)
    {
        const platform::ByteReader body = server::bodyOf(message);
        if (message.type() == MessageType::Ocm) {
            const ObjectCreate created = net_process_ocm_buf(body).value();
            if (created.type == server::systemType)
                return;
            types[created.id] = created.type;
            ++creates;
        } else if (message.type() == MessageType::Odm) {
            deletes += static_cast<int>(types.erase(net_process_odm_buf(body).value()));
        } else if (message.type() == MessageType::UroType) {
            const TypeUpdate update = net_process_uro_type_buf(body).value();
            types[update.oid] = update.type;
        }
    }

    BareObserver client_;
};

class EngineReturning : public World {
protected:
    void SetUp() override { ASSERT_EQ(kn_init(localOids, remoteOids, 0), KN_OK); }
    void TearDown() override { kn_exit(); }

    // The server offers UDP with its answer to the last ping, which the first frames read.
    void open()
    {
        ASSERT_EQ(kn_open_connection({{127, 0, 0, 1}, port}, 0), KN_OK);
        for (int frame = 0; frame < 100 && udpSocket() == noSocketId; ++frame)
            ASSERT_NO_FATAL_FAILURE(run(10ms));
        ASSERT_NE(udpSocket(), noSocketId);
    }

    // Frames of the engine, while the observer listens.
    void run(std::chrono::milliseconds time)
    {
        for (const auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;) {
            ASSERT_EQ(kn_update_frame(), KN_OK);
            observer.receive();
            std::this_thread::sleep_for(10ms);
        }
    }

    Observer observer{port, nearType};
};

TEST_F(EngineReturning, SendsNothingOfAnEarlierConnectionAgain)
{
    // Made once the clock is the server's: a stamp of the clock before might lie up to 64 s back, which the frame
    // reports as a dead-reckoning step too long to trust.
    ASSERT_NO_FATAL_FAILURE(open());
    uint32_t oid = noOid;
    ASSERT_EQ(kn_new_object(realClass, farType, oid), KN_OK);
    kn_activate(oid);
    kn_update_object_type(oid, farType + 1);
    ASSERT_NO_FATAL_FAILURE(run(300ms));
    ASSERT_EQ(kn_close_connection(), KN_OK);

    ASSERT_NO_FATAL_FAILURE(open());
    kn_activate(oid);
    kn_update_object_type(oid, nearType);
    // Long enough for the server to ask for the numbers before the first of the new channel, and to hear the answers.
    ASSERT_NO_FATAL_FAILURE(run(1s));
    EXPECT_THAT(observer.types, testing::ElementsAre(testing::Pair(testing::_, nearType)));
    EXPECT_EQ(observer.creates, 1);
    EXPECT_EQ(observer.deletes, 0);
}

} // namespace
} // namespace test
