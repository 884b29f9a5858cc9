// Message ports, receiving side.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tovak/tsys_ports.h"
#include "tovak_fixture.h"

namespace {

// Plays the sending side of a message port and checks what the receiving side makes of it. A
// message is a file named after its number, holding a length, a link value and the data;
// write_message creates it and arrive announces the number to the port's hidden window. The port
// then queues the number until tsys_port_get reads and deletes the file, or hands the message to a
// callback at once. The file must therefore be written before arrive is called. A fresh temporary
// directory stands in for drive C in each test.
class TovakPorts : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/qvl3_ports_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        setenv("QVL3_DRIVE_C", root.c_str(), 1);
        mkdir((root + "/tmp").c_str(), 0755);
        mkdir((root + "/tmp/tmsg").c_str(), 0755);
        // A port as the sending side makes it: a hidden TOSPORT window.
        port = static_cast<TwinPort*>(calloc(1, sizeof(TwinPort)));
        port->hwnd = CreateWindowExA(0, "TOSPORT", "testport", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(port->hwnd);
        // Window and port must know each other: the window word leads from an arriving message to
        // its port, and the list entry below lets the teardown find it.
        SetWindowLongA(port->hwnd, 0, reinterpret_cast<LONG_PTR>(port));
        list_push_front(&tsys_port_list, reinterpret_cast<intptr_t>(port));
    }
    void TearDown() override
    {
        // Deleting a port reads the files of messages still queued, so the variable and the
        // directory go only afterwards.
        TovakTest::TearDown();  // frees the port
        unsetenv("QVL3_DRIVE_C");
        std::string cmd = "rm -rf '" + root + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::string file(int number) { return root + "/tmp/tmsg/m" + std::to_string(number); }
    // The length is written as given, not taken from data, so that a test can write a header that
    // lies.
    void write_message(int number, int32_t length, int32_t link, const std::string& data)
    {
        std::ofstream out(file(number), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&length), 4);
        out.write(reinterpret_cast<const char*>(&link), 4);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    void arrive(int number)
    {
        // SendMessageA returns only after the window procedure has run, so the port is up to date
        // without pumping.
        SendMessageA(port->hwnd, TSYS_PORT_MSG_ARRIVED, static_cast<WPARAM>(number), TSYS_PORT_MARKER);
    }
    std::string root;
    TwinPort* port = nullptr;
};

TEST_F(TovakPorts, NewestMessageFirstAndFilesGone)
{
    write_message(5, 3, 55, "fue");
    write_message(7, 4, 77, "sieb");
    arrive(5);
    arrive(7);
    EXPECT_EQ(port->count, 2);
    int32_t length = 0;
    unsigned char* data = nullptr;
    TwinPortMessage* m = tsys_port_get(port, &length, &data);
    ASSERT_TRUE(m);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "sieb");
    EXPECT_EQ(m->link, 77);
    EXPECT_EQ(m->type, 1);
    // The caller owns the message. Only m is freed, never data, so the bytes are checked before
    // this.
    free(m);
    EXPECT_NE(access(file(7).c_str(), F_OK), 0);
    m = tsys_port_get(port, &length, &data);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, 55);
    free(m);
    EXPECT_EQ(tsys_port_get(port, &length, &data), nullptr);
    // The answer message for the loops, which drop it.
    MSG msg;
    // A null window in the filter also matches messages of real windows, hence the check of hwnd
    // below.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, TSYS_PORT_MSG_ARRIVED, TSYS_PORT_MSG_ARRIVED, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, TSYS_PORT_MSG_ANSWER);
}

TEST_F(TovakPorts, ForeignAndEmptyMessages)
{
    SendMessageA(port->hwnd, TSYS_PORT_MSG_ARRIVED, 5, 999);  // not the marker
    EXPECT_EQ(port->count, 0);
    // Number 0 stands for a message without a file: it counts as queued, and fetching it yields
    // null but still takes it off the queue.
    arrive(0);
    EXPECT_EQ(port->count, 1);
    int32_t length = -1;
    unsigned char* data = nullptr;
    EXPECT_EQ(tsys_port_get(port, &length, &data), nullptr);  // an empty message
    EXPECT_EQ(port->count, 0);
    arrive(9);  // no file: the message is lost quietly
    EXPECT_EQ(tsys_port_get(port, &length, &data), nullptr);
}

TEST_F(TovakPorts, LengthFieldIsCheckedAgainstTheFile)
{
    // Three data bytes follow the header each time. The length 4 is the closest miss: it needs 8 +
    // 4 = 12 bytes and the file has 11.
    struct {
        int32_t length;
        std::string data;
    } cases[] = {{1000000, "abc"}, {-4, "abc"}, {4, "abc"}};
    for (const auto& c : cases) {
        write_message(11, c.length, 1, c.data);
        arrive(11);
        int32_t length = 0;
        unsigned char* data = nullptr;
        EXPECT_EQ(tsys_port_get(port, &length, &data), nullptr) << c.length;
        EXPECT_NE(access(file(11).c_str(), F_OK), 0);  // the bad file is gone too
    }
}

int g_received = 0;
// A callback takes over the message and has to free it.
void receive(TwinPortMessage* m, int32_t length, unsigned char*)
{
    g_received += length;
    free(m);
}

TEST_F(TovakPorts, CallbackTakesTheMessageAtOnce)
{
    g_received = 0;
    port->callback = receive;
    write_message(3, 6, 0, "sechs!");
    arrive(3);
    EXPECT_EQ(g_received, 6);
    EXPECT_EQ(port->count, 0);
    write_message(4, 2, 0, "zw");
    // Without a callback message 4 stays queued, which gives the deletion below something to clear
    // away.
    port->callback = nullptr;
    arrive(4);
    // The port also leaves the list, so the teardown does not meet it again; port must not be used
    // after this.
    tsys_port_delete(port);  // reads and deletes what is queued
    EXPECT_NE(access(file(4).c_str(), F_OK), 0);
    EXPECT_EQ(tsys_port_list, nullptr);
}

}  // namespace
