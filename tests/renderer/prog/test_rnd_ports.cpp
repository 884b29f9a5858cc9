// Message ports, sending side, with the receiver in the same process: what
// is sent arrives through the receiving side with its length and bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/windows.h"
#include "renderer/prog/ports.h"
#include "tests/renderer/scene_bytes.h"
#include "tovak/twin_init.h"

namespace {

namespace fs = std::filesystem;

class RndPorts : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        strcpy(twin_program.class_name, "kalto");
        ASSERT_EQ(twin_init(&twin_program), 1);
        root = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("QVL3_DRIVE_C", root.c_str(), 1);
        fs::create_directories(root + "/tmp/tmsg");
        rnd_port_nowait = 0;
    }
    void TearDown() override
    {
        rnd_port_refs_free();
        twin_exit();
        unsetenv("QVL3_DRIVE_C");
        fs::remove_all(root);
    }
    std::vector<unsigned char> message_file(int number)
    {
        std::ifstream in(root + "/tmp/tmsg/m" + std::to_string(number), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A port that answers every message to the sender's port named "antwort".
TwinPort* answer_port = nullptr;
void answer(TwinPortMessage* m, int32_t, unsigned char*)
{
    free(m);
    RndPortRef* back = rnd_port_find("antwort");
    rnd_port_send(back, answer_port, 2, "ok");
}

}  // namespace

TEST_F(RndPorts, MessageArrivesWithItsLengthAndBytes)
{
    int status = 0;
    TwinPort* sender = rnd_port_create("sender");
    TwinPort* port = rnd_port_open_or_create("empfang", &status);
    ASSERT_TRUE(sender && port);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(rnd_port_open_or_create("empfang", &status), nullptr);
    EXPECT_EQ(status, 1);
    RndPortRef* ref = rnd_port_find("empfang");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(rnd_port_find("empfang"), ref);  // known references are found again
    EXPECT_EQ(rnd_port_find("niemand"), nullptr);

    const char payload[] = "Zeile 17";
    ASSERT_EQ(rnd_port_send(ref, sender, 8, payload), 1);
    // Message 1224 carried the number; the file is there until it is read.
    ASSERT_EQ(port->count, 1);
    int number = tsys_port_last_number;
    EXPECT_GE(number, 100);
    std::vector<unsigned char> file = message_file(number);
    ASSERT_EQ(file.size(), 16u);
    EXPECT_EQ(le32(file.data()), 8u);
    EXPECT_EQ(le32(file.data() + 4), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sender->hwnd)));
    EXPECT_EQ(std::string(file.begin() + 8, file.end()), "Zeile 17");

    int32_t length = 0;
    unsigned char* data = nullptr;
    TwinPortMessage* m = tsys_port_get(port, &length, &data);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 8), "Zeile 17");
    free(m);
    EXPECT_TRUE(message_file(number).empty());

    // By name, with and without waiting for an answer.
    answer_port = port;
    port->callback = answer;
    TwinPort* antwort = rnd_port_create("antwort");
    EXPECT_EQ(rnd_port_send_by_name("empfang", antwort, 3, "abc"), 1);
    EXPECT_EQ(antwort->count, 0);  // the answer was taken and dropped
    EXPECT_EQ(rnd_port_send_by_name_nowait("empfang", antwort, 3, "def"), 1);
    EXPECT_EQ(antwort->count, 1);
    EXPECT_EQ(rnd_port_send_by_name("niemand", antwort, 3, "abc"), 0);
}

// A closing notice carries number 0 and no file; the receiver takes it as
// an empty message.
TEST_F(RndPorts, ClosingNoticeSendsNumberZero)
{
    TwinPort* port = rnd_port_create("empfang");
    ASSERT_NE(port, nullptr);
    auto* record = static_cast<RndPortMessage*>(calloc(1, sizeof(RndPortMessage)));
    record->sender = port->hwnd;
    record->kind = 1;
    rnd_port_close_notice(record);
    ASSERT_EQ(port->count, 1);
    EXPECT_EQ(tsys_port_last_number, 0);
    EXPECT_TRUE(fs::is_empty(root + "/tmp/tmsg"));
    TwinPortMessage* m = tsys_port_take(port);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, 2);
    free(m);
}

// Without the message folder nothing can be sent, and the sender says so
// instead of trying numbers for ever.
TEST_F(RndPorts, MissingMessageFolderFailsTheSend)
{
    TwinPort* port = rnd_port_create("empfang");
    ASSERT_NE(port, nullptr);
    fs::remove_all(root + "/tmp/tmsg");
    EXPECT_EQ(rnd_port_send_by_name_nowait("empfang", nullptr, 1, "x"), 0);
    EXPECT_EQ(port->count, 0);
}
