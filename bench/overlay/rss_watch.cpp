// Resident memory of the real program on the demo packs over a long idle run: starts
// build/bin/ostrebane with a private user-data folder, samples its resident set (VmRSS) every
// 10 s for the given number of seconds (600 by default), prints every sample and then the start
// (first sample after "Fully loaded"), 60 s, peak and end readings, and stops the program.
//
//   xvfb-run -a -s '-screen 0 2560x3000x24 +extension GLX +render -noreset' build/bench-bin/bench_overlay_rss [seconds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// VmRSS of `pid` in KiB, -1 when the process is gone.
long rss_kib(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double mib(long kib) { return kib / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    constexpr int STEP_S = 10;

    // A private user-data folder, runtime folder and temp folder: no real settings touched and no
    // clash with another running copy's single-instance lock.
    QTemporaryDir data, runtime, tmp;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", data.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", tmp.path());
    env.insert("SDL_AUDIODRIVER", "dummy");
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QStringLiteral(OSBN_BUILD_BIN "/ostrebane"), {QStringLiteral("--autostart")});
    if (!proc.waitForStarted(10000)) {
        std::fprintf(stderr, "could not start %s\n", OSBN_BUILD_BIN "/ostrebane");
        return 1;
    }
    const qint64 pid = proc.processId();
    QElapsedTimer clock;
    clock.start();

    // Start = first reading once the overlay says it is fully loaded (30 s at the most).
    QByteArray output;
    while (clock.elapsed() < 30000 && !output.contains("Fully loaded")) {
        proc.waitForReadyRead(200);
        output += proc.readAll();
        if (proc.state() != QProcess::Running) break;
    }
    if (proc.state() != QProcess::Running) {
        std::fprintf(stderr, "the program ended early:\n%s\n", output.constData());
        return 1;
    }
    const double loaded_s = clock.elapsed() / 1000.0;
    const long start = rss_kib(pid);
    std::printf("t=%6.1fs  rss=%8.1f MiB  (fully loaded)\n", loaded_s, mib(start));
    std::fflush(stdout);

    long peak = start, last = start, at60 = -1;
    const qint64 t0 = clock.elapsed();
    for (int s = STEP_S; s <= seconds; s += STEP_S) {
        while (clock.elapsed() - t0 < qint64(s) * 1000) {
            proc.waitForReadyRead(200);
            proc.readAll();  // keep the pipe drained
        }
        const long r = rss_kib(pid);
        if (r < 0) {
            std::fprintf(stderr, "the program ended after %d s\n", s);
            return 1;
        }
        last = r;
        peak = std::max(peak, r);
        if (s == 60) at60 = r;
        std::printf("t=%6ds  rss=%8.1f MiB\n", s, mib(r));
        std::fflush(stdout);
    }
    std::printf("start %.1f MiB | after 60 s %.1f MiB | peak %.1f MiB | end (%d s) %.1f MiB | end - start %+.1f MiB\n",
                mib(start), at60 < 0 ? 0.0 : mib(at60), mib(peak), seconds, mib(last), mib(last - start));
    proc.terminate();
    if (!proc.waitForFinished(10000)) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    return 0;
}
