// The load pass's settings write-back through the shell's real debounced writer: a burst of edits
// becomes one atomic write of the last values, a flush writes at once, the file stays valid JSON
// in the user's key order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

#include "base/debounced_writer.h"
#include "character/fake_host.h"
#include "character/load_pass.h"

using osbn::json;
using namespace osbn::character;

namespace {

// The recording host with the program's own writer behind _schedule_settings_write.
struct WriterHost : osbn::test::FakeHost {
    osbn::DebouncedSettingsWriter writer{nullptr, osbn::DebouncedSettingsWriter::DEFAULT_DELAY_MS};
    void _schedule_settings_write(const std::string& path, const json& data) override {
        FakeHost::_schedule_settings_write(path, data);
        writer.schedule(path, data);
    }
};

QByteArray read_all(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::string> keys_of(const json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

// Runs the event loop until `done` holds or `timeout_ms` passed; `each` runs on every turn.
bool spin_until(const std::function<bool()>& done, int timeout_ms, const std::function<void()>& each = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (each) each();
        if (done()) return true;
    }
    return done();
}

struct Debounce : ::testing::Test {
    QString dir;
    std::string core_path, user_path;
    WriterHost host;
    int writes = 0;
    int invalid_reads = 0;

    void SetUp() override {
        dir = osbn::test::fresh_dir("debounce");
        core_path = (dir + "/core_test.json").toStdString();
        user_path = (dir + "/json/test_settings.json").toStdString();
        const json core = {
            {"master_scale", {{"ui_key", "master_scale"}, {"default", 0.8}, {"min", 0.1}, {"max", 2.0}}},
            {"effects",
             {{"body",
               {{"enabled", true},
                {"layer", "breathing"},
                {"params",
                 {{"zoom", {{"ui_key", "zoom"}, {"default", 1.0}, {"min", 0.5}, {"max", 2.0}}},
                  {"alpha_glow", {{"ui_key", "alpha_glow"}, {"default", 0.25}, {"min", 0.0}, {"max", 1.0}}}}}}},
              {"sword", {{"ui_slot", "weapon"}, {"enabled", true}}}}}};
        osbn::test::write_text(QString::fromStdString(core_path), core.dump(2));
        host.state.char_id = "dunmarch";
        QObject::connect(&host.writer, &osbn::DebouncedSettingsWriter::written, [this] { ++writes; });
        osbn::clear_log_ring();
    }

    // One live edit: the user's file changes and the file watcher's pass runs.
    void edit(const std::string& text) {
        osbn::test::write_text(QString::fromStdString(user_path), text);
        load_hunter_json(host, core_path, user_path);
    }
    // Every read of the file in between sees a whole JSON object, never a half-written one.
    void check_file() {
        const QByteArray bytes = read_all(user_path);
        try {
            if (!osbn::parse_json(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))).is_object())
                ++invalid_reads;
        } catch (const std::exception&) {
            ++invalid_reads;
        }
    }
    json on_disk() {
        const QByteArray bytes = read_all(user_path);
        return osbn::parse_json(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
};

}  // namespace

TEST_F(Debounce, BurstOfEditsIsOneWriteOfTheLastValues) {
    // Keys in the user's own order (not alphabetical); each edit carries a stale key and the last
    // one an unusable value, so what lands on disk is visibly the pass's write-back.
    edit(R"({"zoom": 1.1, "master_scale": 0.8, "alpha_glow": 0.5, "loadout": {"weapon": "sword"}, "old_a": 1})");
    edit(R"({"zoom": 1.2, "master_scale": 0.8, "alpha_glow": 0.5, "loadout": {"weapon": "sword"}, "old_b": 2})");
    edit(R"({"zoom": 1.3, "master_scale": 0.9, "alpha_glow": "bright", "loadout": {"weapon": "sword"}, "old_c": 3})");
    ASSERT_EQ(host.writes.size(), 3u) << "every ordinary pass hands its settings to the writer";
    EXPECT_TRUE(host.writer.has_pending());
    EXPECT_EQ(writes, 0) << "nothing is written while the burst settles";

    ASSERT_TRUE(spin_until([&] { return writes > 0; }, 30000, [&] { check_file(); })) << "the write never came";
    // Nothing further arrives: wait well past another debounce interval.
    spin_until([] { return false; }, 2 * osbn::DebouncedSettingsWriter::DEFAULT_DELAY_MS + 500, [&] { check_file(); });
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(invalid_reads, 0);
    EXPECT_FALSE(host.writer.has_pending());

    const json disk = on_disk();
    EXPECT_EQ(keys_of(disk), (std::vector<std::string>{"zoom", "master_scale", "alpha_glow", "loadout"}));
    EXPECT_EQ(disk["zoom"], 1.3);
    EXPECT_EQ(disk["master_scale"], 0.9);
    EXPECT_EQ(disk["alpha_glow"], 0.25) << "the unusable value went back to its default";
    EXPECT_EQ(disk["loadout"], json({{"weapon", "sword"}}));
    EXPECT_EQ(osbn::test::log_lines_with("[Settings] WROTE to disk (debounced) \u2014 master_scale=0.9").size(), 1u);
    // Indented by 2 and written whole through a temporary file: nothing else is left in the folder.
    EXPECT_TRUE(read_all(user_path).startsWith("{\n  \"zoom\": 1.3,\n"));
    EXPECT_EQ(QDir(dir + "/json").entryList(QDir::Files | QDir::Hidden), QStringList{"test_settings.json"});
}

TEST_F(Debounce, FlushWritesThePendingEditAtOnce) {
    edit(R"({"zoom": 1.7, "master_scale": 0.8, "alpha_glow": 5, "old": true})");
    ASSERT_TRUE(host.writer.has_pending());
    EXPECT_TRUE(on_disk().contains("old")) << "still the user's own text";

    EXPECT_TRUE(host.writer.flush());
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(host.writer.has_pending());
    const json disk = on_disk();
    EXPECT_EQ(keys_of(disk), (std::vector<std::string>{"zoom", "master_scale", "alpha_glow"}));
    EXPECT_EQ(disk["zoom"], 1.7);
    EXPECT_EQ(disk["alpha_glow"], 0.25) << "out of range: back to the default";

    // The flushed edit is not written a second time when its interval would have ended.
    spin_until([] { return false; }, osbn::DebouncedSettingsWriter::DEFAULT_DELAY_MS + 500, [&] { check_file(); });
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(invalid_reads, 0);
    EXPECT_FALSE(host.writer.flush()) << "nothing pending any more";
}

TEST_F(Debounce, PreviewAndBootPassesScheduleNothing) {
    osbn::test::write_text(QString::fromStdString(user_path), R"({"zoom": 1.1, "old": 1})");
    host.state._initial_boot = true;
    load_hunter_json(host, core_path, user_path);
    host.state._initial_boot = false;
    auto preview = std::make_shared<PreviewSettings>();
    preview->char_id = "dunmarch";
    preview->data = std::make_shared<json>(json{{"zoom", 1.9}, {"old", 2}});
    host.state.preview_user_settings = preview;
    load_hunter_json(host, core_path, user_path);
    ASSERT_TRUE(host.state.hunter_cfg);
    EXPECT_EQ((*host.state.hunter_cfg)["effects"]["body"]["params"]["zoom"], 1.9) << "the preview was shown";
    EXPECT_FALSE(host.writer.has_pending());
    spin_until([] { return false; }, osbn::DebouncedSettingsWriter::DEFAULT_DELAY_MS + 500);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(on_disk(), json({{"zoom", 1.1}, {"old", 1}})) << "the user's file is untouched";
}
