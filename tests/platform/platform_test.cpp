// Platform services: the instance lock, the private temp folder, the machine identity.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "platform/machine_identity.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

using namespace osbn::platform;

TEST(SingleInstance, SecondClaimOfTheSameNameFailsUntilTheFirstIsGone) {
    const std::string dir = osbn::test::fresh_dir("lock").toStdString();
    auto first = std::make_unique<SingleInstance>("osbn-test", dir);
    EXPECT_EQ(first->server_name(), "osbn-test-" + std::to_string(user_id()));
    EXPECT_EQ(first->lock_path(), dir + "/osbn-test-" + std::to_string(user_id()) + ".lock");
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->acquire()) << "claiming again from the holder is fine";
    EXPECT_TRUE(first->listen());

    SingleInstance second("osbn-test", dir);
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.listen());
    SingleInstance other_program("osbn-other", dir);
    EXPECT_TRUE(other_program.acquire());

    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST(PrivateTempDir, IsPrivateAndStable) {
    const std::string dir = private_temp_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(private_temp_dir(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(MachineIdentity, ReadsWhatTheSystemHas) {
    const std::string guid = machine_guid();
    if (QFile::exists("/etc/machine-id") && QFileInfo("/etc/machine-id").size() > 1) {
        EXPECT_FALSE(guid.empty());
    }
    EXPECT_EQ(guid.find('\n'), std::string::npos);
    const std::string serial = firmware_serial();  // "" when not readable; never throws
    EXPECT_EQ(serial.find('\n'), std::string::npos);
}
