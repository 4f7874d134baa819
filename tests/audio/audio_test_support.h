#pragma once
// Shared helpers of the audio tests: a private runtime folder per test, WAV fixtures, the real
// worker executable and readers for its log and its disk-driver output.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio/worker_files.h"
#include "support/test_support.h"

namespace osbn::audio_test {

// The program itself: the worker is its own executable started with --audio-worker.
inline std::string worker_exe() { return (osbn::test::binary_dir() + "/bin/ostrebane").toStdString(); }

// Starts a test with an empty worker log and pid registry (they live in the private folder of
// this test process's user-data folder, which workers started by the test share) and returns a
// fresh scratch folder for fixtures.
inline QString use_fresh_audio_files() {
    QFile::remove(QString::fromStdString(audio_files::log_path()));
    QFile::remove(QString::fromStdString(audio_files::log_path()) + ".1");
    QFile::remove(QString::fromStdString(audio_files::pidfile_path()));
    return osbn::test::fresh_dir("audio");
}

// A stereo 16-bit 48 kHz sine WAV with the given peak.
inline void write_wav(const QString& path, double seconds, int peak = 16000, double freq = 440.0,
                      int rate = 48000) {
    const int frames = static_cast<int>(seconds * rate);
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::lround(peak * std::sin(2.0 * M_PI * freq * i / rate)));
        for (int c = 0; c < 2; ++c) {
            data.append(static_cast<char>(s & 0xff));
            data.append(static_cast<char>((s >> 8) & 0xff));
        }
    }
    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray out = "RIFF" + u32(36 + data.size()) + "WAVE";
    out += "fmt " + u32(16) + u16(1) + u16(2) + u32(rate) + u32(rate * 4) + u16(4) + u16(16);
    out += "data" + u32(data.size()) + data;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
}

inline QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

inline QString worker_log() { return read_text(QString::fromStdString(audio_files::log_path())); }

// Waits up to `ms` for `pred`.
inline bool wait_until(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (pred()) return true;
        QThread::msleep(10);
    }
    return pred();
}

// Largest absolute sample in a raw S16 file written by the disk driver.
inline int raw_peak(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray d = f.readAll();
    int peak = 0;
    for (int i = 0; i + 1 < d.size(); i += 2) {
        const int16_t s = static_cast<int16_t>((static_cast<uint8_t>(d[i + 1]) << 8) | static_cast<uint8_t>(d[i]));
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

inline bool process_alive(long pid) {
    if (pid <= 0) return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';  // a zombie has ended
}

// A worker started directly (no sound manager) with its standard input held by the test.
struct DirectWorker {
    QProcess proc;
    explicit DirectWorker(const QString& driver = "dummy", const QString& disk_file = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SDL_AUDIODRIVER", driver);
        if (!disk_file.isEmpty()) env.insert("SDL_DISKAUDIOFILE", disk_file);
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QString::fromStdString(worker_exe()), {"--audio-worker"});
        if (!proc.waitForStarted(5000)) ADD_FAILURE() << "worker did not start: " << proc.errorString().toStdString();
    }
    void send(const QByteArray& line) {
        proc.write(line);
        while (proc.bytesToWrite() > 0 && proc.waitForBytesWritten(5000)) {
        }
    }
    // Closes the input and waits for the exit; returns the exit status (-1 on a crash or time-out).
    int finish(int ms = 10000) {
        proc.closeWriteChannel();
        if (!proc.waitForFinished(ms)) return -1;
        return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    }
    ~DirectWorker() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(2000);
        }
    }
};

}  // namespace osbn::audio_test
