// Binary file routines: byte order, short reads, sizes and positions.
#include "base/bfile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class BFileTest : public ::testing::Test {
protected:
    // One file per test, so tests may run side by side.
    std::string path = ::testing::TempDir() + "qvl3_bfile_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".bin";

    void TearDown() override { std::remove(path.c_str()); }

    void put(const Bytes& bytes)
    {
        FILE* f = file_create(path.c_str());
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(file_write(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(file_close(f), 0);
    }

    Bytes get()
    {
        FILE* f = file_open_read(path.c_str());
        EXPECT_NE(f, nullptr);
        Bytes bytes(64);
        bytes.resize(f ? file_read(bytes.data(), 1, bytes.size(), f) : 0);
        if (f)
            file_close(f);
        return bytes;
    }
};

TEST_F(BFileTest, WritersProduceTheirByteOrder)
{
    struct Case {
        const char* name;
        int (*write)(FILE*);
        Bytes expected;
    } cases[] = {
        {"be16", [](FILE* f) { return file_write_be16(f, 0x1234); }, {0x12, 0x34}},
        {"u16", [](FILE* f) { return file_write_u16(f, 0xABCD1234u); }, {0x34, 0x12}},
        {"be32", [](FILE* f) { return file_write_be32(f, 0x12345678u); }, {0x12, 0x34, 0x56, 0x78}},
        {"u32", [](FILE* f) { return file_write_u32(f, 0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
        {"float", [](FILE* f) { return file_write_be_float(f, 1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        FILE* f = file_create(path.c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(c.write(f), 1) << c.name;
        file_close(f);
        EXPECT_EQ(get(), c.expected) << c.name;
    }
}

TEST_F(BFileTest, ReadersTakeTheirByteOrder)
{
    put({0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0x00, 0x00, 0xFF, 0xFE});
    FILE* f = file_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    uint32_t u32 = 0;
    ASSERT_EQ(file_read_u32(f, &u32), 1);
    EXPECT_EQ(u32, 0x78563412u);
    float value = 0;
    ASSERT_EQ(file_read_be_float(f, &value), 1);
    EXPECT_EQ(value, 1.0f);
    int16_t s16 = 0;
    ASSERT_EQ(file_read_be16(f, &s16), 1);
    EXPECT_EQ(s16, -2);

    file_seek(f, 0);
    uint32_t be32 = 0;
    uint16_t be16 = 0, u16 = 0;
    ASSERT_EQ(file_read_be32(f, &be32), 1);
    EXPECT_EQ(be32, 0x12345678u);
    ASSERT_EQ(file_read_be16(f, &be16), 1);
    EXPECT_EQ(be16, 0x3F80);
    ASSERT_EQ(file_read_u16(f, &u16), 1);
    EXPECT_EQ(u16, 0x0000);
    EXPECT_EQ(file_tell(f), 8);
    file_close(f);
}

TEST_F(BFileTest, ShortReadsFailAndLeaveTheTargetUnchanged)
{
    put({0x01, 0x02, 0x03});
    FILE* f = file_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    struct Case {
        long at;
        bool (*read)(FILE*);
    } cases[] = {
        {2,
         [](FILE* s) {
             uint16_t v = 0xAAAA;
             return file_read_be16(s, &v) == 0 && v == 0xAAAA;
         }},
        {2,
         [](FILE* s) {
             uint16_t v = 0xAAAA;
             return file_read_u16(s, &v) == 0 && v == 0xAAAA;
         }},
        {0,
         [](FILE* s) {
             uint32_t v = 7;
             return file_read_be32(s, &v) == 0 && v == 7;
         }},
        {0,
         [](FILE* s) {
             uint32_t v = 7;
             return file_read_u32(s, &v) == 0 && v == 7;
         }},
        {0,
         [](FILE* s) {
             float v = 2.5f;
             return file_read_be_float(s, &v) == 0 && v == 2.5f;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(file_seek(f, c.at), 0);
        EXPECT_TRUE(c.read(f)) << "at " << c.at;
    }

    // No target: refused before a byte is taken from the stream.
    ASSERT_EQ(file_seek(f, 0), 0);
    EXPECT_EQ(file_read_be16(f, static_cast<uint16_t*>(nullptr)), 0);
    EXPECT_EQ(file_read_u16(f, static_cast<uint16_t*>(nullptr)), 0);
    EXPECT_EQ(file_read_be32(f, static_cast<uint32_t*>(nullptr)), 0);
    EXPECT_EQ(file_read_u32(f, static_cast<uint32_t*>(nullptr)), 0);
    EXPECT_EQ(file_read_be_float(f, nullptr), 0);
    EXPECT_EQ(file_tell(f), 0);
    file_close(f);
}

TEST_F(BFileTest, SizeKeepsThePosition)
{
    put(Bytes(10, 0x55));
    FILE* f = file_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(file_seek(f, 3), 0);
    EXPECT_EQ(file_size(f), 10);
    EXPECT_EQ(file_tell(f), 3);
    file_close(f);

    put({});
    f = file_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_size(f), 0);
    EXPECT_EQ(file_tell(f), 0);
    file_close(f);
}

TEST_F(BFileTest, OpenModes)
{
    uint32_t v = 3;
    EXPECT_EQ(file_read_be32(nullptr, &v), 0);
    EXPECT_EQ(file_write_be32(nullptr, 1), 0);
    EXPECT_EQ(file_size(nullptr), -1);
    EXPECT_EQ(v, 3u);

    EXPECT_EQ(file_open_read((path + ".missing").c_str()), nullptr);
    EXPECT_EQ(file_open_update((path + ".missing").c_str()), nullptr);

    put({1, 2, 3, 4});
    FILE* f = file_open_update(path.c_str());  // rewrite in place
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(file_seek(f, 1), 0);
    EXPECT_EQ(file_write_be16(f, 0x0909), 1);
    file_close(f);
    EXPECT_EQ(get(), (Bytes{1, 9, 9, 4}));

    f = file_create(path.c_str());  // truncates
    ASSERT_NE(f, nullptr);
    file_close(f);
    EXPECT_TRUE(get().empty());
}

// Remove and exists take the suite's names: a drive letter and backslashes
// reach the same host file as the openers do, without regard to case.
TEST_F(BFileTest, RemoveAndExistsGoThroughThePathMapping)
{
    std::string dir = ::testing::TempDir() + "qvl3_bfile_drive_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    setenv("QVL3_DRIVE_Q", dir.c_str(), 1);

    const char* name = "q:\\ops.bin";
    const char* other = "Q:\\OPS.BIN";
    EXPECT_EQ(file_exists(name), 0);
    EXPECT_EQ(file_remove(name), 0);
    FILE* f = file_create(name);
    ASSERT_NE(f, nullptr);
    file_close(f);
    EXPECT_EQ(file_exists(name), 1);
    EXPECT_EQ(access((dir + "/ops.bin").c_str(), F_OK), 0);
    EXPECT_EQ(file_exists(other), 1);

    EXPECT_EQ(file_remove(other), 1);
    EXPECT_EQ(file_exists(name), 0);
    EXPECT_EQ(file_remove(name), 0);
    EXPECT_EQ(file_remove(nullptr), 0);
    EXPECT_EQ(file_exists(nullptr), 0);

    unsetenv("QVL3_DRIVE_Q");
    rmdir(dir.c_str());
}

// "Readable" is more than "there": a file this process may not read is there
// but cannot be opened, and the renderer's searches (textures, scenes, the
// remote script) must pass over it. Both take the suite's names.
TEST_F(BFileTest, ReadableMeansThereAndOpenableForReading)
{
    std::string dir = ::testing::TempDir() + "qvl3_bfile_readable_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    setenv("QVL3_DRIVE_Q", dir.c_str(), 1);

    const char* name = "q:\\lesen.bin";
    EXPECT_EQ(file_readable(name), 0);
    FILE* f = file_create(name);
    ASSERT_NE(f, nullptr);
    file_close(f);
    EXPECT_EQ(file_readable(name), 1);
    EXPECT_EQ(file_exists(name), 1);

    // Permissions do not stop the superuser: the difference shows only
    // for an ordinary user.
    std::string host = dir + "/lesen.bin";
    ASSERT_EQ(chmod(host.c_str(), 0), 0);
    EXPECT_EQ(file_exists(name), 1);
    if (geteuid() != 0) {
        EXPECT_EQ(file_readable(name), 0);
    }
    EXPECT_EQ(file_readable(nullptr), 0);

    EXPECT_EQ(file_remove(name), 1);
    unsetenv("QVL3_DRIVE_Q");
    rmdir(dir.c_str());
}

// Only a plain file counts as one: a folder, a pipe or a missing name does
// not, whatever case the suite's name has.
TEST_F(BFileTest, IsRegularOnlyForPlainFilesThroughThePathMapping)
{
    std::string dir = ::testing::TempDir() + "qvl3_bfile_kinds_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    FILE* f = fopen((dir + "/plain.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    setenv("QVL3_DRIVE_Q", dir.c_str(), 1);

    const struct {
        const char* name;
        int regular;
    } cases[] = {
        {"q:\\plain.bin", 1}, {"Q:\\PLAIN.BIN", 1}, {"q:/plain.bin", 1}, {"q:\\sub", 0},
        {"q:\\pipe", 0},      {"q:\\none.bin", 0},  {"q:\\", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file_is_regular(c.name), c.regular) << c.name;
    EXPECT_EQ(file_is_regular(nullptr), 0);
    EXPECT_EQ(file_is_regular((dir + "/plain.bin").c_str()), 1);  // a host path as it stands

    unsetenv("QVL3_DRIVE_Q");
    remove((dir + "/plain.bin").c_str());
    remove((dir + "/pipe").c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
}

// A name the user gives is opened only when it is a plain file or a link to
// one (or, for a file to be made, when nothing has it); the plain opener
// never waits on a pipe.
TEST_F(BFileTest, MayOpenOnlyPlainFilesAndLinksToThem)
{
    std::string dir = ::testing::TempDir() + "qvl3_bfile_open_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    FILE* f = fopen((dir + "/plain.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("da", f);
    fclose(f);
    ASSERT_EQ(symlink((dir + "/plain.bin").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/none.bin").c_str(), (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/pipe").c_str(), (dir + "/pipe_link").c_str()), 0);

    const struct {
        const char* name;
        int to_read, to_create;
    } cases[] = {
        {"plain.bin", 1, 1}, {"link", 1, 1},      {"none.bin", 0, 1}, {"dangling", 0, 0},
        {"pipe", 0, 0},      {"pipe_link", 0, 0}, {"sub", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string name = dir + "/" + c.name;
        EXPECT_EQ(file_may_open(name.c_str(), false), c.to_read) << c.name;
        EXPECT_EQ(file_may_open(name.c_str(), true), c.to_create) << c.name;
        FILE* in = file_open_read_plain(name.c_str());
        EXPECT_EQ(in != nullptr, c.to_read == 1) << c.name;
        if (in)
            file_close(in);
    }
    EXPECT_EQ(file_may_open(nullptr, true), 0);
    EXPECT_EQ(file_open_read_plain(nullptr), nullptr);

    for (const char* name : {"link", "dangling", "pipe_link", "plain.bin", "pipe"})
        remove((dir + "/" + name).c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
}

// Every opener takes only a plain file and answers at once: a pipe (which
// would wait for its other end), a folder, or a link to either is refused.
// The openers that write a file anew never go through a link, so the file
// a link points to stays as it was; the exclusive ones take no name that
// anything has, except that file_create_anew deletes a plain file first.
// Opening append through a link to nothing makes no file where it points.
TEST_F(BFileTest, OpenersTakeOnlyPlainFilesAndNeverWait)
{
    const std::string dir = ::testing::TempDir() + "qvl3_bfile_openers_" + std::to_string(getpid());
    const std::string outside = dir + "/plain.bin";
    const char* const names[] = {"plain.bin", "link", "dangling", "pipe", "pipe_link", "sub"};
    const struct {
        const char* what;
        FILE* (*open)(const char*);
        int opens[6];  // per name above
    } openers[] = {
        {"read", file_open_read, {1, 1, 0, 0, 0, 0}},        {"update", file_open_update, {1, 1, 0, 0, 0, 0}},
        {"create", file_create, {1, 0, 0, 0, 0, 0}},         {"append", file_open_append, {1, 1, 0, 0, 0, 0}},
        {"create new", file_create_new, {0, 0, 0, 0, 0, 0}}, {"create anew", file_create_anew, {1, 0, 0, 0, 0, 0}},
    };
    for (const auto& o : openers) {
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(std::string(o.what) + " " + names[i]);
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
            ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
            FILE* f = fopen(outside.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fputs("da", f);
            fclose(f);
            ASSERT_EQ(symlink(outside.c_str(), (dir + "/link").c_str()), 0);
            ASSERT_EQ(symlink((dir + "/none.bin").c_str(), (dir + "/dangling").c_str()), 0);
            ASSERT_EQ(symlink((dir + "/pipe").c_str(), (dir + "/pipe_link").c_str()), 0);
            struct stat before;
            ASSERT_EQ(lstat((dir + "/" + names[i]).c_str(), &before), 0);

            alarm(10);
            FILE* opened = o.open((dir + "/" + names[i]).c_str());
            alarm(0);
            EXPECT_EQ(opened != nullptr, o.opens[i] == 1);
            if (opened)
                file_close(opened);
            struct stat after;
            ASSERT_EQ(lstat((dir + "/" + names[i]).c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            if (i > 0) {
                Bytes kept(8);
                FILE* in = fopen(outside.c_str(), "rb");
                ASSERT_NE(in, nullptr);
                kept.resize(fread(kept.data(), 1, kept.size(), in));
                fclose(in);
                EXPECT_EQ(kept, (Bytes{'d', 'a'}));
            }
            EXPECT_NE(access((dir + "/none.bin").c_str(), F_OK), 0);
            for (const char* name : {"link", "dangling", "pipe_link", "plain.bin", "pipe"})
                remove((dir + "/" + name).c_str());
            rmdir((dir + "/sub").c_str());
            rmdir(dir.c_str());
        }
    }
}

}  // namespace
