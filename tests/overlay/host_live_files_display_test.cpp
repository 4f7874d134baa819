// The files that change under a running overlay, on a real host with its real data reader: the
// brain-state file, the character's visuals file and its settings file, each changed on disk;
// and the visuals writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "base/data_reader.h"
#include "base/debounced_writer.h"
#include "base/log.h"
#include "base/paths.h"
#include "host_fixture.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

// The small character with a master-scale setting the settings file can change.
json scalable_character() {
    json c = small_character();
    c["master_scale"] = {{"ui_key", "master_scale"}, {"default", 1.0}, {"min", 0.1}, {"max", 2.0}};
    return c;
}

QString read_text(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class HostLiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayHost::quit_on_close = false;
        overlay::set_canvas(200, 300);
        QFile::remove(QString::fromStdString(paths::user_json_path()));
        QFile::remove(QString::fromStdString(paths::overlay_state_path()));
        write_asset_tree(scalable_character(), json::parse(R"({"layers": [{"id": "start"}],
            "assets": {"quiet": {"lockout": 1.0}}})"));
        overlay::set_canvas(200, 300);
        osbn::clear_log_ring();
    }
    KindsScope kinds;
};

}  // namespace

TEST_F(HostLiveFiles, EachWatchedFileChangedOnDiskReachesTheHost) {
    OverlayHost host;
    ASSERT_NE(host.reader, nullptr);
    DataReaderThread& reader = *host.reader;
    // The three files, in poll order, every 0.05 s.
    EXPECT_EQ(reader.state_path(), paths::overlay_state_path());
    EXPECT_EQ(reader.visuals_path(), paths::visuals_path());
    EXPECT_EQ(reader.hunter_path(), paths::user_json_path());
    EXPECT_DOUBLE_EQ(reader.poll_interval(), 0.05);
    ASSERT_TRUE(pump_until([&] { return reader.isRunning(); }));
    pump_ms(1000);  // the first poll only records the files as they are (generous: a loaded machine)
    ASSERT_EQ(host.sorted_layers, json::parse(R"(["start"])"));
    ASSERT_EQ((*host.hunter_cfg)["master_scale"], 1.0);

    // Brain state: the mode is triggered.
    ASSERT_TRUE(write_json_atomic(paths::overlay_state_path(), json{{"mode", "quiet"}}));
    ASSERT_TRUE(pump_until([&] { return host.mode_cooldowns.count("quiet") == 1; }));
    EXPECT_EQ(host.last_mode, "quiet");

    // Visuals: replaced and applied.
    ASSERT_TRUE(write_json_atomic(paths::visuals_path(), json::parse(R"({"layers": [{"id": "fx"}, {"id": "glow"}]})")));
    ASSERT_TRUE(pump_until([&] { return host.sorted_layers == json::parse(R"(["fx", "glow"])"); }));
    EXPECT_TRUE(host.assets.empty());

    // Settings: another program's change (the host wrote nothing itself) reloads the configuration.
    ASSERT_EQ(host.settings_writer->last_self_save(), 0.0);
    ASSERT_TRUE(write_json_atomic(paths::user_json_path(), json{{"master_scale", 0.9}}));
    ASSERT_TRUE(pump_until([&] { return (*host.hunter_cfg)["master_scale"] == 0.9; }));
    EXPECT_NE(osbn::get_recent_log().find("[Settings] READ from disk \u2014 master_scale=0.9"), std::string::npos);

    // Closing stops the reader and waits for its thread.
    host.close();
    EXPECT_FALSE(reader.running());
    EXPECT_TRUE(reader.isFinished());
    // Nothing is delivered any more.
    const size_t layers = host.sorted_layers.size();
    ASSERT_TRUE(write_json_atomic(paths::visuals_path(), json::parse(R"({"layers": []})")));
    pump_ms(200);
    EXPECT_EQ(host.sorted_layers.size(), layers);
}

TEST_F(HostLiveFiles, OwnSettingsWriteIsNotReloadedButTheNextOutsideChangeIs) {
    OverlayHost host;
    ASSERT_TRUE(pump_until([&] { return host.reader->isRunning(); }));
    pump_ms(1000);  // past the first poll, which only records the files
    const std::string marker = "[Settings] READ from disk";
    auto count_reads = [&] { return count_of(osbn::get_recent_log(250), marker); };
    const size_t reloads = count_reads();
    // The host's own debounced write (flushed at once here) is seen by the reader and skipped.
    host._schedule_settings_write(paths::user_json_path(), json{{"master_scale", 0.8}});
    host._flush_pending_settings_write();
    ASSERT_GT(host.settings_writer->last_self_save(), 0.0);
    pump_ms(400);
    EXPECT_EQ(count_reads(), reloads);
    EXPECT_EQ((*host.hunter_cfg)["master_scale"], 1.0);
    // More than two seconds later a change by another program is reloaded.
    ASSERT_TRUE(pump_until([&] { return !host.settings_writer->is_own_recent_write(2.0); }, 4000));
    ASSERT_TRUE(write_json_atomic(paths::user_json_path(), json{{"master_scale", 0.7}}));
    ASSERT_TRUE(pump_until([&] { return (*host.hunter_cfg)["master_scale"] == 0.7; }));
    EXPECT_EQ(count_reads(), reloads + 1);
}

TEST_F(HostLiveFiles, SaveVisualsWritesIndentedOrderedTextAtomically) {
    OverlayHost host;
    host.visuals = json::parse(R"({
        "zeta": 1,
        "assets": {
            "burst": {"transform": {"offset_x": 1.5, "offset_y": -20, "scale": 0.75}, "module": "m"},
            "other": {"transform": {"scale": 1, "offset_x": 2, "offset_y": 3}}
        },
        "alpha": [1, 2]
    })");
    host.save_visuals_json();
    const QString text = read_text(paths::visuals_path());
    // Indented by two, keys in stored order.
    EXPECT_TRUE(text.startsWith("{\n  \"zeta\": 1,\n  \"assets\": {")) << text.toStdString();
    EXPECT_LT(text.indexOf("\"zeta\""), text.indexOf("\"alpha\""));
    // A placement block in the usual key order sits on one line; the same keys in another order
    // stay spread out.
    EXPECT_TRUE(text.contains("\"transform\": {\"offset_x\": 1.5, \"offset_y\": -20, \"scale\": 0.75},")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"transform\": {\n        \"scale\": 1,\n")) << text.toStdString();
    // Read back, it is the same document, in the same order.
    EXPECT_EQ(parse_json(text.toStdString()).dump(), host.visuals.dump());
    EXPECT_NE(osbn::get_recent_log().find("[Overlay] Saved changes to visuals.json"), std::string::npos);
    // Written through a temporary file that is gone afterwards.
    const QDir dir(QString::fromStdString(paths::int_char_dir()));
    for (const QString& name : dir.entryList(QDir::Files))
        EXPECT_TRUE(name == "visuals.json" || name.startsWith("core_")) << name.toStdString();

    // A file that cannot be replaced: reported, nothing else changes.
    QFile::remove(QString::fromStdString(paths::visuals_path()));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(paths::visuals_path()) + "/blocker"));
    host.visuals["zeta"] = 2;
    osbn::clear_log_ring();
    EXPECT_NO_THROW(host.save_visuals_json());
    EXPECT_NE(osbn::get_recent_log().find("[Overlay] Could not save visuals.json"), std::string::npos)
        << osbn::get_recent_log();
    EXPECT_EQ(host.visuals["zeta"], 2);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(paths::visuals_path())).isDir());
}

// Files nested far deeper than any reader accepts, written while the overlay runs (they once
// overflowed the stack): each is an unreadable file, the host keeps what it had, the settings
// file is kept aside, and the next good file is taken as usual.
TEST_F(HostLiveFiles, DeeplyNestedFilesAreUnreadableAndTheHostGoesOn) {
    OverlayHost host;
    host._initial_boot = false;
    ASSERT_TRUE(pump_until([&] { return host.reader->isRunning(); }));
    pump_ms(1000);  // past the first poll, which only records the files
    ASSERT_EQ(host.sorted_layers, json::parse(R"(["start"])"));
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string deep_settings = "{\"master_scale\":0.4,\"variants\":" + nested(100000) + "}";
    ASSERT_TRUE(write_file_atomic(paths::visuals_path(), nested(1000000)));
    ASSERT_TRUE(write_file_atomic(paths::overlay_state_path(), "{\"mode\":" + nested(100000) + "}"));
    ASSERT_TRUE(write_file_atomic(paths::user_json_path(), deep_settings));
    ASSERT_TRUE(pump_until([&] {
        return osbn::get_recent_log().find("[Engine] Visuals update skipped during swap: ") != std::string::npos;
    }, 30000)) << osbn::get_recent_log();
    pump_ms(500);  // a few more polls: the settings and state texts are dropped as unreadable
    EXPECT_EQ((*host.hunter_cfg)["master_scale"], 1.0);
    // The next reload (a change in the configuration window, a new form) meets the file: it is
    // kept aside, the defaults are used, and their write-back (which once overflowed) goes ahead.
    host.load_hunter_json();
    EXPECT_EQ(count_of(osbn::get_recent_log(), ">> [Engine] User settings corrupted. Using defaults."), 1u);
    ASSERT_TRUE(pump_until([&] { return host.settings_writer->last_self_save() > 0.0; }, 30000));
    EXPECT_TRUE(read_json_file(paths::user_json_path()).is_object());
    const std::string log = osbn::get_recent_log();
    EXPECT_EQ(count_of(log, "[Engine] Kept the unreadable settings file as "), 1u) << log;
    EXPECT_EQ(count_of(log, "[Engine] Visuals update skipped during swap: "), 1u) << log;
    EXPECT_NE(log.find("nesting deeper than"), std::string::npos) << log;
    EXPECT_EQ(host.sorted_layers, json::parse(R"(["start"])"));
    EXPECT_TRUE(host.mode_cooldowns.empty());
    EXPECT_EQ(read_text(paths::user_json_path() + ".corrupt").toStdString(), deep_settings);

    ASSERT_TRUE(write_json_atomic(paths::visuals_path(), json::parse(R"({"layers": [{"id": "fx"}]})")));
    ASSERT_TRUE(pump_until([&] { return host.sorted_layers == json::parse(R"(["fx"])"); }, 30000));
    QFile::remove(QString::fromStdString(paths::user_json_path() + ".corrupt"));
}
