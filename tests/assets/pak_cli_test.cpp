// The packer as the build runs it: ostrebane-pak build / list / verify.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "assets/pak_loader.h"
#include "pak_fixture.h"

namespace {

struct CliResult {
    int code;
    std::string out, err;
};

CliResult pak_cli(const QStringList& args, const QString& pass = osbn::test::TEST_PASS) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OSBN_PAK_PASSPHRASE", pass);
    p.setProcessEnvironment(env);
    p.start(osbn::test::binary_dir() + "/bin/ostrebane-pak", args);
    EXPECT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString() << " " << p.program().toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

TEST(PackerCli, BuildListVerifyRoundTrip) {
    const QString root = osbn::test::fresh_dir("cli");
    osbn::test::make_tree(root);
    const QString tree = root + "/animations", out = root + "/packs";

    // A pack left from a folder that is gone goes with --prune; a file that is no pack stays.
    osbn::test::write_bytes(out + "/notes.pak", "not a pack");
    ASSERT_EQ(pak_cli({"build", "--iterations", "1000", tree, out + "/zz_gone.pak"}).code, 0);
    CliResult r = pak_cli({"build", "--split", "--prune", "--iterations", "1000", tree, out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("7 files -> 4 pack(s)"), std::string::npos) << r.out;
    for (const char* name : {"_shared.pak", "interface.pak", "korvel.pak", "quillet.pak"})
        EXPECT_TRUE(QFileInfo::exists(out + "/" + name)) << name;
    EXPECT_FALSE(QFileInfo::exists(out + "/zz_gone.pak"));
    EXPECT_TRUE(QFileInfo::exists(out + "/notes.pak"));
    QFile::remove(out + "/notes.pak");

    r = pak_cli({"verify", tree, out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("verify OK (7 entries match the tree bit for bit)"), std::string::npos) << r.out;

    r = pak_cli({"list", out + "/quillet.pak"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("16\tquillet/broken.png\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quillet/codex/quillet_armory.png"), std::string::npos);
    EXPECT_EQ(r.out.find(osbn::test::TEST_PASS), std::string::npos);

    // A one-bit change in the tree, a file the packs lack, a wrong passphrase: all fail.
    osbn::test::write_bytes(tree + "/quillet/broken.png", "this is no imagf");
    osbn::test::write_bytes(tree + "/quillet/new.txt", "new");
    r = pak_cli({"verify", tree, out});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("content differs: quillet/broken.png"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing from the packs: quillet/new.txt"), std::string::npos) << r.err;

    r = pak_cli({"verify", tree, out}, "wrong");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("index failed authentication"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrong"), r.err.find("wrong passphrase"));  // only the reason, never the value
}

TEST(PackerCli, SinglePackAndUsage) {
    const QString root = osbn::test::fresh_dir("cli1");
    osbn::test::make_tree(root);
    CliResult r = pak_cli({"build", "--iterations", "1000", root + "/animations", root + "/all.pak"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = pak_cli({"verify", root + "/animations", root + "/all.pak"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pak_cli({"frobnicate"}).code, 2);
    EXPECT_EQ(pak_cli({"build", "only-one-arg"}).code, 2);
    EXPECT_EQ(pak_cli({"build", "--iterations", "5", root + "/animations", root + "/x.pak"}).code, 2);
    r = pak_cli({"build", root + "/animations", root + "/y.pak"}, "");
    EXPECT_EQ(r.code, 0) << "the build's default passphrase applies when the environment has none";
}

}  // namespace

namespace {

// The build generates the demo tree into bin/animations and packs it beside the program.
TEST(PackerCli, DemoTreeRoundTripsBitForBit) {
    const QString bin = osbn::test::binary_dir() + "/bin";
    if (!QFileInfo(bin + "/animations").isDir()) GTEST_SKIP() << "this build generates no demo tree";
    // The build's own passphrase: the environment must not override it here.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("OSBN_PAK_PASSPHRASE");
    p.setProcessEnvironment(env);
    p.start(bin + "/ostrebane-pak", {"verify", bin + "/animations", bin});
    ASSERT_TRUE(p.waitForFinished(120000));
    const std::string out = p.readAllStandardOutput().toStdString(), err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err;
    EXPECT_NE(out.find("verify OK"), std::string::npos) << out << err;

    // And the reader opens them as the program does, in pack mode.
    osbn::pak::InitOptions o;
    o.asset_root = bin.toStdString();
    o.pack_dirs = {bin.toStdString()};
    osbn::pak::init(o);
    ASSERT_TRUE(osbn::pak::PAK_MODE());
    EXPECT_EQ(osbn::pak::loaded_packs().size(),
              static_cast<size_t>(QDir(bin).entryList({"*.pak"}, QDir::Files).size()));
    for (const char* id : {"dunmarch", "tismore", "quillet", "nomvek"})
        EXPECT_TRUE(osbn::pak::exists(std::string("animations/") + id + "/core_" + id + ".json")) << id;
    EXPECT_NO_THROW((void)osbn::pak::load_json("animations/korvel/core_korvel_egg.json"));
}

}  // namespace
