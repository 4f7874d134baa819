// char.json, form ids, the form cache and the user-data folder rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "program/active_character.h"
#include "base/form_cache.h"
#include "base/log.h"
#include "base/paths.h"
#include "support/test_support.h"

using namespace osbn;

namespace {
std::string write_file(const QString& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path.toStdString();
}

struct EnvGuard {
    const char* name;
    QByteArray old;
    bool had;
    explicit EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard() {
        if (had) qputenv(name, old);
        else qunsetenv(name);
    }
};
}  // namespace

TEST(CharJson, ReadsKnownIdsAndFallsBackOnEverythingElse) {
    const QString dir = test::fresh_dir("charjson");
    struct Case {
        const char* content;  // nullptr: no file
        const char* expected;
        bool logs;
    } cases[] = {
        {nullptr, "dunmarch", false},
        {R"({"active_char": "korvel"})", "korvel", false},
        {R"({"active_char": "Quillet"})", "quillet", false},  // lower-cased
        {"\xEF\xBB\xBF{\"active_char\": \"nomvek\"}", "nomvek", false},
        {R"({"other": 1})", "dunmarch", false},  // key missing
        {R"({"active_char": "../../etc"})", "dunmarch", true},
        {R"({"active_char": "stranger"})", "dunmarch", true},
        {R"({"active_char": 5})", "dunmarch", true},
        {R"(["korvel"])", "dunmarch", true},
        {"{not json", "dunmarch", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        const std::string path = (dir + "/char.json").toStdString();
        QFile::remove(QString::fromStdString(path));
        if (c.content) write_file(dir, "char.json", c.content);
        ConsoleCapture cap;
        EXPECT_EQ(get_last_active_char(path), c.expected);
        EXPECT_EQ(cap.out().find("[Engine] Could not read char.json: ") != std::string::npos, c.logs) << cap.out();
    }
}

TEST(Forms, OnlyEggAndNumberedFormsAreValid) {
    for (const char* ok : {"egg", "form_1", "form_3", "form_10"}) EXPECT_TRUE(paths::is_valid_form(ok)) << ok;
    for (const char* bad : {"", "Egg", "form_", "form_x", "form_1/../..", "form_1\n", "../form_1", "form_-1"})
        EXPECT_FALSE(paths::is_valid_form(bad)) << bad;
}

TEST(Forms, BootFormPrefersAValidForcedFormThenTheCache) {
    const FormCache cache{{"korvel", "form_3"}};
    EXPECT_EQ(resolve_boot_form("", "korvel", cache), "form_3");
    EXPECT_EQ(resolve_boot_form("", "dunmarch", cache), "");
    EXPECT_EQ(resolve_boot_form("egg", "korvel", cache), "egg");
    ConsoleCapture cap;
    EXPECT_EQ(resolve_boot_form("form_1/../../x", "korvel", cache), "form_3");
    EXPECT_NE(cap.out().find("OSBN_FORCE_FORM"), std::string::npos);
}

TEST(FormCache, LoadMergesValidEntriesAndSaveRoundTrips) {
    const QString dir = test::fresh_dir("formcache");
    const std::string path = write_file(
        dir, "form_cache.json", R"({"korvel": "form_1", "nomvek": null, "quillet": "form_../x", "tismore": 3})");
    FormCache cache{{"dunmarch", "egg"}};
    ConsoleCapture cap;
    load_form_cache(cache, path);
    EXPECT_EQ(cache, (FormCache{{"dunmarch", "egg"}, {"korvel", "form_1"}}));
    EXPECT_NE(cap.out().find("[FormCache] Ignoring invalid form for quillet"), std::string::npos);

    cache["korvel"] = "form_3";
    const std::string out = (dir + "/sub/form_cache.json").toStdString();
    ASSERT_TRUE(save_form_cache(cache, out));
    EXPECT_EQ(load_form_cache(out), cache);

    write_file(dir, "broken.json", "{nope");
    FormCache untouched{{"korvel", "egg"}};
    load_form_cache(untouched, (dir + "/broken.json").toStdString());
    EXPECT_EQ(untouched, (FormCache{{"korvel", "egg"}}));
    EXPECT_NE(cap.out().find("[FormCache] Load failed (non-fatal): "), std::string::npos);

    write_file(dir, "blocker", "");
    EXPECT_FALSE(save_form_cache(cache, (dir + "/blocker/form_cache.json").toStdString()));
    EXPECT_NE(cap.out().find("[FormCache] Save failed (non-fatal): "), std::string::npos);
}

TEST(FormCache, AnUnreadableCacheIsKeptAsideBeforeTheNextSaveReplacesIt) {
    const QString dir = test::fresh_dir("formcache-aside");
    auto bytes_of = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const std::vector<std::string> unreadable = {
        R"({"korvel": "form_3", "quillet": "egg", )",                         // cut short
        R"(["korvel", "form_3"])",                                              // not an object
        "{\"korvel\": " + std::string(50000, '[') + std::string(50000, ']') + "}",  // nested too deep
    };
    const std::string path = (dir + "/form_cache.json").toStdString();
    for (size_t i = 0; i < unreadable.size(); ++i) {
        SCOPED_TRACE(i);
        write_file(dir, "form_cache.json", QByteArray::fromStdString(unreadable[i]));
        clear_log_ring();
        FormCache cache;
        load_form_cache(cache, path);
        EXPECT_TRUE(cache.empty());
        const std::string aside = "form_cache.json.corrupt" + (i ? "." + std::to_string(i + 1) : std::string());
        EXPECT_NE(get_recent_log().find("[FormCache] Kept the unreadable file as " + aside), std::string::npos)
            << get_recent_log();
        ASSERT_TRUE(save_form_cache({{"dunmarch", "egg"}}, path));
        EXPECT_EQ(bytes_of(dir + "/" + QString::fromStdString(aside)).toStdString(), unreadable[i]);
    }
    EXPECT_EQ(bytes_of(dir + "/form_cache.json.corrupt").toStdString(), unreadable[0]) << "never overwritten";
}

TEST(UserDataDir, AppDataThenXdgThenHome) {
    EnvGuard a("APPDATA"), x("XDG_DATA_HOME"), h("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_DATA_HOME", "/xdg/data");
    qputenv("APPDATA", "/roaming");
    EXPECT_EQ(paths::resolve_user_data_dir(), "/roaming/Ostrebane");
    qunsetenv("APPDATA");
    EXPECT_EQ(paths::resolve_user_data_dir(), "/xdg/data/Ostrebane");
    qputenv("XDG_DATA_HOME", "");
    EXPECT_EQ(paths::resolve_user_data_dir(), "/home/someone/.local/share/Ostrebane");
}

TEST(UserDataDir, IsCreatedPrivateWithItsJsonFolderAndHoldsEveryPath) {
    // The test main points APPDATA at a private folder before anything runs.
    const std::string dir = paths::user_data_dir();
    EXPECT_EQ(QString::fromStdString(dir), test::user_data_root() + "/Ostrebane");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir + "/json")).isDir());
    EXPECT_EQ(QFileInfo(QString::fromStdString(dir)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    paths::set_active_char("korvel");
    EXPECT_EQ(paths::user_json_path(), dir + "/json/korvel_settings.json");
    EXPECT_EQ(paths::char_json_path(), dir + "/json/char.json");
    EXPECT_EQ(paths::form_cache_path(), dir + "/json/form_cache.json");
    EXPECT_EQ(paths::app_settings_path(), dir + "/json/app_settings.json");
    EXPECT_EQ(paths::overlay_state_path(), dir + "/overlay_state.json");
    EXPECT_EQ(paths::renders_dir(), dir + "/renders");
    paths::set_active_char("../evil");
    EXPECT_EQ(paths::active_char(), "korvel") << "unknown ids never become the active character";
    paths::set_active_char(paths::DEFAULT_CHAR);
}

TEST(Paths, FormAssetDir) {
    EXPECT_EQ(paths::form_asset_dir("a/korvel", "form_1"), "a/korvel/form_1");
    EXPECT_EQ(paths::form_asset_dir("a/korvel", "egg"), "a/korvel");
    EXPECT_EQ(paths::form_asset_dir("a/korvel", ""), "a/korvel");
}
