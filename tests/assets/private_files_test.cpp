// The private folder for plaintext copies of assets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/paths.h"
#include "assets/private_files.h"
#include "pak_fixture.h"

namespace pf = osbn::private_files;

namespace {

constexpr QFileDevice::Permissions OTHERS = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST(PrivateFiles, FolderIsRandomOwnerOnlyAndReused) {
    const QString d = QString::fromStdString(pf::dir());
    ASSERT_FALSE(d.isEmpty());
    const QFileInfo fi(d);
    EXPECT_EQ(fi.absolutePath(), QString::fromStdString(osbn::paths::user_data_dir()));
    EXPECT_TRUE(fi.fileName().startsWith("private-"));
    EXPECT_GE(fi.fileName().size(), 18);
    EXPECT_EQ(fi.permissions() & OTHERS, 0);
    EXPECT_FALSE(fi.isSymLink());
    pf::reset_for_tests();
    EXPECT_EQ(QString::fromStdString(pf::dir()), d);  // a later run finds it again
}

TEST(PrivateFiles, FolderOpenToOthersOrALinkIsNotReused) {
    const QString parent = QString::fromStdString(osbn::paths::user_data_dir());
    const QString open_dir = parent + "/private-aaaaaaaaaa";
    QDir().mkpath(open_dir);
    QFile::setPermissions(open_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString elsewhere = osbn::test::fresh_dir("elsewhere");
    QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(elsewhere, parent + "/private-0000000000"));
    pf::reset_for_tests();
    const QString d = QString::fromStdString(pf::dir());
    EXPECT_NE(d, open_dir);
    EXPECT_NE(d, parent + "/private-0000000000");
    EXPECT_EQ(QFileInfo(d).permissions() & OTHERS, 0);
}

TEST(PrivateFiles, FileNamesForKeys) {
    EXPECT_EQ(pf::file_name_for_key("korvel/origins/audio/part_1.mp3"), "korvel_origins_audio_part_1.mp3");
    EXPECT_EQ(pf::file_name_for_key("../../etc/passwd"), "_.._etc_passwd");
    EXPECT_EQ(pf::file_name_for_key("a\\b c"), "a_b_c");
    EXPECT_EQ(pf::file_name_for_key(".."), "_");
    EXPECT_EQ(pf::file_name_for_key(""), "_");
}

TEST(PrivateFiles, MaterializeWritesReusesAndReplaces) {
    std::string err;
    const QByteArray v1 = "RIFF one", v2 = "RIFF two!";
    const QString p = QString::fromStdString(pf::materialize("snd", "korvel/a.wav", v1, &err));
    ASSERT_FALSE(p.isEmpty()) << err;
    EXPECT_TRUE(p.endsWith("/snd/korvel_a.wav"));
    EXPECT_EQ(osbn::test::file_bytes(p), v1);
    EXPECT_EQ(QFileInfo(p).permissions() & OTHERS, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(p).absolutePath()).permissions() & OTHERS, 0);

    // Same bytes: the file is reused as it stands.
    const QDateTime stamp = QFileInfo(p).lastModified();
    EXPECT_EQ(QString::fromStdString(pf::materialize("snd", "korvel/a.wav", v1)), p);
    EXPECT_EQ(QFileInfo(p).lastModified(), stamp);

    // Stale or planted content is replaced.
    EXPECT_EQ(QString::fromStdString(pf::materialize("snd", "korvel/a.wav", v2)), p);
    EXPECT_EQ(osbn::test::file_bytes(p), v2);
    osbn::test::write_bytes(p, "PLANTED!!");  // same size as v2
    EXPECT_EQ(QString::fromStdString(pf::materialize("snd", "korvel/a.wav", v2)), p);
    EXPECT_EQ(osbn::test::file_bytes(p), v2);
}

TEST(PrivateFiles, LinkAtTheTargetIsReplacedNotFollowed) {
    const QString victim = osbn::test::fresh_dir("victim") + "/keep.txt";
    osbn::test::write_bytes(victim, "RIFF one");  // even with the wanted content, a link is not reused
    const QString target = QString::fromStdString(pf::dir()) + "/snd/b.wav";
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::link(victim, target));
    const QString p = QString::fromStdString(pf::materialize("snd", "b.wav", "RIFF one"));
    EXPECT_EQ(p, target);
    EXPECT_FALSE(QFileInfo(p).isSymLink());
    EXPECT_EQ(osbn::test::file_bytes(victim), QByteArray("RIFF one"));
    osbn::test::write_bytes(victim, "changed");
    EXPECT_EQ(osbn::test::file_bytes(p), QByteArray("RIFF one"));
}

}  // namespace
