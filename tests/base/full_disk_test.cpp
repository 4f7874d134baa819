// Saves on a disk that refuses the bytes: every writer of user files keeps the old file, leaves no
// temporary file and reports the failure, both on a really full file system (a small tmpfs) and
// with a write error raised by the system beneath the save (a file size limit).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/app_settings.h"
#include "base/debounced_writer.h"
#include "base/form_cache.h"
#include "base/json_io.h"
#include "base/log.h"
#include "support/test_support.h"

using namespace osbn;

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_raw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A small tmpfs mounted on a fresh folder, filled to the last byte; unmounted on destruction.
class FullTmpfs {
public:
    FullTmpfs() {
        dir_ = test::fresh_dir("full-disk");
        if (::mount("tmpfs", dir_.toUtf8().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
            why_not_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + "); needs root";
            return;
        }
        mounted_ = true;
    }
    ~FullTmpfs() {
        if (mounted_) ::umount2(dir_.toUtf8().constData(), MNT_DETACH);
    }
    // Takes every free byte.
    void fill() {
        QFile filler(dir_ + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        QByteArray one(1, 'x');
        while (filler.write(one) == 1) {
        }
    }
    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    QString dir() const { return dir_; }

private:
    QString dir_;
    bool mounted_ = false;
    std::string why_not_;
};

// Files may not grow past `bytes` while it lives: writes beyond fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// What a save of the user's files does; returns whether it claims success.
struct Writer {
    const char* what;
    const char* file;  // relative to the folder under test
    std::function<bool(const std::string& path)> save;
    const char* failure_line;  // logged on failure ("" when only the result tells)
};

json big_settings() {
    json j = {{"master_scale", 0.8}};
    for (int i = 0; i < 120; ++i) j["slider_" + std::to_string(i)] = i * 0.5;  // a few KB
    return j;
}

std::vector<Writer> writers() {
    return {
        {"atomic JSON write", "json/x.json",
         [](const std::string& p) { return write_json_atomic(p, big_settings()); }, ""},
        {"debounced settings write", "json/dunmarch_settings.json",
         [](const std::string& p) {
             DebouncedSettingsWriter w;
             w.schedule(p, big_settings());
             return w.flush();
         },
         "[Overlay] Warning: Could not save user settings: "},
        {"form cache", "json/form_cache.json",
         [](const std::string& p) {
             FormCache c;
             for (int i = 0; i < 200; ++i) c["char" + std::to_string(i)] = "form_1";
             return save_form_cache(c, p);
         },
         "[FormCache] Save failed (non-fatal): "},
        {"app settings", "json/app_settings.json",
         [](const std::string& p) {
             app_settings::set_user_data_dir(QString::fromStdString(p).section('/', 0, -3).toStdString());
             return app_settings::set("welcome_shown", std::string(3000, 'w'));
         },
         "[AppSettings] write failed ("},
    };
}

const QByteArray OLD = "{\"master_scale\": 0.4, \"welcome_shown\": true}";

// Runs every writer over an old file in `dir` with `break_disk` in force, and checks that the old
// file is intact, no temporary file is left and the failure was reported.
void check_writers(const QString& dir, const std::function<void()>& break_disk, const std::function<void()>& mend_disk) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const QString path = dir + "/" + w.file;
        write_raw(path, OLD);
        clear_log_ring();
        break_disk();
        const bool claimed = w.save(path.toStdString());
        mend_disk();
        EXPECT_FALSE(claimed);
        EXPECT_EQ(read_all(path), OLD) << "the old file is kept";
        const QString log = QString::fromStdString(get_recent_log());
        EXPECT_FALSE(log.contains("[Settings] WROTE to disk")) << log.toStdString();
        if (*w.failure_line) EXPECT_TRUE(log.contains(w.failure_line)) << log.toStdString();
        const QStringList left = QDir(path.section('/', 0, -2)).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{path.section('/', -1)}) << "no temporary file is left";
        QFile::remove(path);
    }
    app_settings::set_user_data_dir({});
}

}  // namespace

TEST(FullDisk, EveryWriterKeepsTheOldFileOnARealFullFileSystem) {
    FullTmpfs fs;
    if (!fs.mounted()) GTEST_SKIP() << fs.why_not() << "; the injected write error test covers the same writers";
    const QString dir = fs.dir() + "/userdata";
    QDir().mkpath(dir + "/json");
    // The old files go in first, then the disk is filled; each writer meets a full disk.
    check_writers(
        dir, [&] { fs.fill(); }, [&] { QFile::remove(fs.dir() + "/filler"); });
    // With room again, the same write succeeds.
    std::string error;
    EXPECT_TRUE(write_json_atomic((dir + "/json/x.json").toStdString(), big_settings(), 2, false, &error)) << error;
}

TEST(FullDisk, ReasonNamesTheFullDisk) {
    FullTmpfs fs;
    if (!fs.mounted()) GTEST_SKIP() << fs.why_not();
    fs.fill();
    std::string error;
    EXPECT_FALSE(write_file_atomic((fs.dir() + "/a.json").toStdString(), std::string(5000, 'a'), &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

TEST(FullDisk, EveryWriterKeepsTheOldFileWhenTheSystemRefusesTheWrite) {
    const QString dir = test::fresh_dir("write-error");
    std::optional<FileSizeLimit> limit;
    check_writers(
        dir, [&] { limit.emplace(1024); }, [&] { limit.reset(); });
    std::string error;
    {
        FileSizeLimit l(1024);
        EXPECT_FALSE(write_file_atomic((dir + "/b.json").toStdString(), std::string(5000, 'b'), &error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
}
