// Pure parts of the desktop services: the power-setting record, the autostart entry.
#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/display_power.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace osbn::platform;

TEST(PowerSetting, MonitorStateIsTheWordAtByte20) {
    unsigned char record[28] = {};
    record[16] = 4;  // data length
    const struct {
        unsigned char b[4];
        std::uint32_t state;
    } cases[] = {{{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 1}, {{2, 0, 0, 0}, 2}, {{0x01, 0x02, 0x03, 0x04}, 0x04030201u}};
    for (const auto& c : cases) {
        std::copy(c.b, c.b + 4, record + 20);
        EXPECT_EQ(monitor_state_from_power_setting(record, sizeof record), c.state);
    }
    EXPECT_EQ(monitor_state_from_power_setting(record, 23), std::nullopt);
    EXPECT_EQ(monitor_state_from_power_setting(nullptr, 64), std::nullopt);
}

TEST(Autostart, EntryQuotesTheAbsolutePath) {
    const std::string text = autostart_entry_text("/opt/My Apps/ostrebane");
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/ostrebane\" --autostart\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    // Characters that mean something inside quotes or to the launcher are escaped.
    const std::string odd = autostart_entry_text("/opt/a\"b$c%d\\e/ostrebane");
    EXPECT_NE(odd.find("Exec=\"/opt/a\\\\\"b\\\\$c%%d\\\\\\\\e/ostrebane\" --autostart"), std::string::npos) << odd;
}

TEST(Autostart, OnAndOffThroughTheXdgFolder) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString path = dir.path() + "/autostart/ostrebane.desktop";
    EXPECT_EQ(autostart_entry_path(), path.toStdString());
    EXPECT_FALSE(autostart_entry_present());
    std::string error;
    ASSERT_TRUE(write_autostart_entry("/usr/bin/ostrebane", &error)) << error;  // creates the folder
    EXPECT_TRUE(autostart_entry_present());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=\"/usr/bin/ostrebane\" --autostart"));
    f.close();
    ASSERT_TRUE(remove_autostart_entry(&error));
    EXPECT_FALSE(autostart_entry_present());
    EXPECT_TRUE(remove_autostart_entry(&error));  // already off
    // An entry written by someone else, with other contents, counts as on.
    QDir().mkpath(dir.path() + "/autostart");
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nExec=/elsewhere/ostrebane\n");
    other.close();
    EXPECT_TRUE(autostart_entry_present());
    qunsetenv("XDG_CONFIG_HOME");
}
