// The one file save of the program: a writer killed mid-save leaves only its temporary file,
// which the next start removes, while a save in progress is never disturbed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/save_file.h"
#include "support/test_support.h"

using namespace osbn;

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void write_raw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList temp_files(const QString& dir) {
    return QDir(dir).entryList({"*" + QString::fromUtf8(SAVE_TEMP_MARK.data()) + "*"},
                               QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(SaveFile, AWriterKilledMidSaveLeavesTheOldFileAndTheNextStartRemovesItsTemporaryFile) {
    const QString dir = test::fresh_dir("killed-save");
    const QString target = dir + "/json/dunmarch_settings.json";
    write_raw(target, "{\"master_scale\": 0.4}");
    // The child dies inside the save, killed by the system when the file passes its size limit
    // (SIGXFSZ, default action), as an end-of-session kill would stop it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &lim);
        save_file(target.toStdString(), std::string(100000, 'x'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was to die mid-save";
    EXPECT_EQ(read_all(target), "{\"master_scale\": 0.4}");
    ASSERT_EQ(temp_files(dir + "/json").size(), 1) << "the kill left the temporary file";

    const std::vector<std::string> removed = remove_unfinished_saves(dir.toStdString());
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_TRUE(temp_files(dir + "/json").isEmpty());
    EXPECT_EQ(read_all(target), "{\"master_scale\": 0.4}");
}

TEST(SaveFile, CleanUpTakesOnlyAbandonedTemporaryFiles) {
    const QString dir = test::fresh_dir("sweep");
    const QString mark = QString::fromUtf8(SAVE_TEMP_MARK.data());
    const QString abandoned = dir + "/json/.a.json" + mark + "abc";
    const QString in_progress = dir + "/json/.b.json" + mark + "def";
    const QString too_deep = dir + "/1/2/3/4/.c.json" + mark + "ghi";
    const QString user_file = dir + "/json/notes" + mark + "kept";  // not one of ours: no leading dot
    for (const QString& p : {abandoned, in_progress, too_deep, user_file}) write_raw(p, "partial");
    QFile::link(abandoned, dir + "/json/.link.json" + mark + "jkl");
    // A save running now holds its file locked.
    const int fd = ::open(in_progress.toUtf8().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    const std::vector<std::string> removed = remove_unfinished_saves(dir.toStdString(), 2);
    ::close(fd);
    EXPECT_EQ(removed, std::vector<std::string>{abandoned.toStdString()});
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    for (const QString& p : {in_progress, too_deep, user_file}) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/json/.link.json" + mark + "jkl").isSymLink()) << "links are not followed or removed";
}

TEST(SaveFile, ReplacesThroughALinkAndKeepsPermissions) {
    const QString dir = test::fresh_dir("save-perms");
    const QString real = dir + "/real.json";
    write_raw(real, "old");
    ASSERT_EQ(::chmod(real.toUtf8().constData(), 0640), 0);
    QFile::link(real, dir + "/link.json");
    std::string error;
    ASSERT_TRUE(save_file((dir + "/link.json").toStdString(), "new", &error)) << error;
    EXPECT_TRUE(QFileInfo(dir + "/link.json").isSymLink());
    EXPECT_EQ(read_all(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(temp_files(dir).isEmpty());
}
