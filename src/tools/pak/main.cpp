// ostrebane-pak: the asset packer.
//
//   ostrebane-pak build [--split [--prune]] [--iterations N] <tree> <out>
//   ostrebane-pak list <pack|folder>...
//   ostrebane-pak verify <tree> <pack|folder>...
//
// <tree> is the plain "animations" folder. The passphrase comes from OSBN_PAK_PASSPHRASE, else
// the build's default; it is never printed.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "assets/pak_build.h"
#include "assets/pak_format.h"
#include "assets/pak_passphrase.h"

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  ostrebane-pak build [--split [--prune]] [--iterations N] <tree> <out>\n"
                 "      one pack <out>, or with --split one pack per top-level folder in the folder <out>\n"
                 "      (--prune removes the other packs in that folder)\n"
                 "  ostrebane-pak list <pack|folder>...\n"
                 "  ostrebane-pak verify <tree> <pack|folder>...\n"
                 "The passphrase is taken from OSBN_PAK_PASSPHRASE, else the build's default.\n";
    return 2;
}

// Packs named on the command line; a folder stands for its *.pak files in file-name order.
std::vector<std::string> expand_packs(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& a : args) {
        const QFileInfo fi(QString::fromStdString(a));
        if (!fi.isDir()) {
            out.push_back(a);
            continue;
        }
        QDir dir(fi.filePath());
        QStringList names = dir.entryList({QStringLiteral("*.pak")}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) { return x.toUtf8() < y.toUtf8(); });
        for (const QString& n : names) out.push_back(dir.filePath(n).toStdString());
    }
    return out;
}

int cmd_build(std::vector<std::string> args) {
    osbn::pak::build::Options opt;
    std::vector<std::string> pos;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--split") {
            opt.split = true;
        } else if (args[i] == "--prune") {
            opt.prune = true;
        } else if (args[i] == "--iterations" && i + 1 < args.size()) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(args[++i].c_str(), &end, 10);
            if (!end || *end || v < osbn::pak::format::MIN_ITERATIONS || v > osbn::pak::format::MAX_ITERATIONS) {
                std::cerr << "ostrebane-pak: --iterations must lie in " << osbn::pak::format::MIN_ITERATIONS << ".."
                          << osbn::pak::format::MAX_ITERATIONS << "\n";
                return 2;
            }
            opt.iterations = static_cast<uint32_t>(v);
        } else if (args[i].rfind("--", 0) == 0) {
            return usage();
        } else {
            pos.push_back(args[i]);
        }
    }
    if (pos.size() != 2 || (opt.prune && !opt.split)) return usage();
    const std::string pass = osbn::pak::passphrase();
    if (pass.empty()) {
        std::cerr << "ostrebane-pak: no key available (set OSBN_PAK_PASSPHRASE)\n";
        return 1;
    }
    const auto written = osbn::pak::build::build_packs(pos[0], pos[1], pass, opt);
    size_t entries = osbn::pak::build::collect_tree(pos[0]).size();
    std::cout << "ostrebane-pak: " << entries << " files -> " << written.size() << " pack(s)\n";
    for (const auto& w : written) std::cout << "  " << w << "\n";
    return 0;
}

int cmd_list(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    int rc = 0;
    for (const std::string& p : expand_packs(args)) {
        try {
            const auto pack = osbn::pak::format::PackFile::open(p, osbn::pak::passphrase());
            std::cout << p << ": " << pack->entries().size() << " entries, " << pack->iterations()
                      << " PBKDF2 iterations\n";
            for (const auto& e : pack->entries()) std::cout << e.size << "\t" << e.key << "\n";
        } catch (const std::exception& e) {
            std::cerr << p << ": " << e.what() << "\n";
            rc = 1;
        }
    }
    return rc;
}

int cmd_verify(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const auto packs = expand_packs({args.begin() + 1, args.end()});
    if (packs.empty()) {
        std::cerr << "ostrebane-pak: no packs to verify\n";
        return 1;
    }
    const auto report = osbn::pak::build::verify_packs(args[0], packs, osbn::pak::passphrase());
    for (const auto& p : report.problems) std::cerr << "  " << p << "\n";
    if (!report.problems.empty()) {
        std::cerr << "ostrebane-pak: verify FAILED (" << report.problems.size() << " problem(s), " << report.matched
                  << " entries match)\n";
        return 1;
    }
    std::cout << "ostrebane-pak: verify OK (" << report.matched << " entries match the tree bit for bit)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (cmd == "build") return cmd_build(args);
        if (cmd == "list") return cmd_list(args);
        if (cmd == "verify") return cmd_verify(args);
    } catch (const std::exception& e) {
        std::cerr << "ostrebane-pak: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
