// The one reader of configuration values: numbers, number text, truth, null and unreadable
// values, the number rules, the revision cache, and reading under a comma-decimal locale.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "base/config_values.h"
#include "support/test_support.h"

using osbn::json;
namespace cfg = osbn::cfg;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

TEST(ConfigValues, NumberText) {
    struct Case {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"0.5", 0.5},       {" 0.75 ", 0.75},  {"\t-2\n", -2.0},  {"+3", 3.0},        {"1e-3", 0.001},
        {"1E+2", 100.0},    {".5", 0.5},       {"5.", 5.0},       {"1_000.2_5", 1000.25}, {"1e1_0", 1e10},
        {"nan", NaN},       {"-NaN", NaN},     {"inf", Inf},      {"-Infinity", -Inf}, {"1e999", Inf},
        {"-1e999", -Inf},   {"1e-999", 0.0},   {"0", 0.0},
        {"", {}},           {"  ", {}},        {"abc", {}},       {"0,5", {}},         {"1e", {}},
        {".", {}},          {"0x10", {}},      {"nan(1)", {}},    {"1__0", {}},        {"_1", {}},
        {"1_", {}},         {"1 2", {}},       {"--1", {}},       {"1.2.3", {}},       {"infinite", {}},
    };
    for (const auto& c : cases) {
        const auto got = cfg::parse_float(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
        if (c.want) EXPECT_TRUE(same(*got, *c.want)) << '"' << c.text << "\" gave " << *got;
    }
    EXPECT_TRUE(std::signbit(*cfg::parse_float("-0.0")));
}

TEST(ConfigValues, FloatConversion) {
    struct Case {
        json v;
        bool ok;
        double want;
    } cases[] = {
        {1, true, 1.0},       {0.75, true, 0.75}, {"0.75", true, 0.75}, {" 1e-3 ", true, 0.001}, {true, true, 1.0},
        {false, true, 0.0},   {"abc", false, 0},  {nullptr, false, 0},  {"", false, 0},         {json::array(), false, 0},
        {"0x10", false, 0},   {json::object(), false, 0},
    };
    for (const auto& c : cases) {
        double out = -99;
        EXPECT_EQ(cfg::try_float(c.v, out), c.ok) << c.v.dump();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, c.want) << c.v.dump();
        }
        EXPECT_EQ(cfg::number(c.v).has_value(), c.ok) << c.v.dump();
    }
    double nan_out = 0;
    EXPECT_TRUE(cfg::try_float("nan", nan_out));
    EXPECT_TRUE(std::isnan(nan_out));
    try {
        cfg::to_float("abc");
        ADD_FAILURE() << "no throw";
    } catch (const cfg::ValueError& e) {
        EXPECT_STREQ(e.what(), "could not convert string to float: 'abc'");
    }
    try {
        cfg::to_float(nullptr);
        ADD_FAILURE() << "no throw";
    } catch (const cfg::ValueError& e) {
        EXPECT_STREQ(e.what(), "float() argument must be a string or a real number, not 'NoneType'");
    }
}

TEST(ConfigValues, WholeNumbers) {
    struct Case {
        json v;
        bool ok;
        int64_t want;
    } cases[] = {
        {3, true, 3},       {3.9, true, 3},      {-3.9, true, -3},  {"3", true, 3},     {" -2 ", true, -2},
        {"+7", true, 7},    {"1_000", true, 1000}, {true, true, 1}, {false, true, 0},   {"2.9", false, 0},
        {"abc", false, 0},  {"", false, 0},      {nullptr, false, 0}, {json::array(), false, 0},
        {json::object(), false, 0}, {"1__0", false, 0}, {"_1", false, 0},
        {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
    };
    for (const auto& c : cases) {
        int64_t out = -99;
        EXPECT_EQ(cfg::try_int(c.v, out), c.ok) << c.v.dump();
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.v.dump();
        }
    }
    EXPECT_THROW(cfg::to_int(std::nan("")), cfg::ValueError);
    try {
        cfg::to_int("abc");
        ADD_FAILURE() << "no throw";
    } catch (const cfg::ValueError& e) {
        EXPECT_STREQ(e.what(), "invalid literal for int() with base 10: 'abc'");
    }
}

TEST(ConfigValues, Truth) {
    struct Case {
        json v;
        bool set;
    } cases[] = {
        {nullptr, false}, {false, false}, {true, true},   {0, false},         {0.0, false},
        {2, true},        {-0.5, true},   {"", false},    {"0", true},        {json::array(), false},
        {json::array({0}), true},          {json::object(), false}, {json{{"a", nullptr}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(cfg::truthy(c.v), c.set) << c.v.dump();
    EXPECT_FALSE(cfg::truthy(static_cast<const json*>(nullptr)));

    const json m = {{"on", 1}, {"off", 0}, {"text", "no"}, {"none", nullptr}};
    EXPECT_TRUE(cfg::flag_at(m, "on"));
    EXPECT_FALSE(cfg::flag_at(m, "off", true));
    EXPECT_TRUE(cfg::flag_at(m, "text"));            // any non-empty text is true
    EXPECT_TRUE(cfg::flag_at(m, "none", true));      // null takes the default
    EXPECT_TRUE(cfg::flag_at(m, "missing", true));
    EXPECT_FALSE(cfg::flag_at(json(5), "on"));       // not a map: the default
}

// Null and missing values take the default everywhere; unreadable ones take it in the lenient
// readers and throw in the strict ones.
TEST(ConfigValues, SettingsValuePolicy) {
    const json block = {{"ui_key", "k"}, {"default", "0.25"}, {"min", 0}, {"max", 1}};
    const json no_default = {{"ui_key", "k"}};
    struct Case {
        json v;
        double lenient;               // number_or(v, 9)
        std::optional<double> strict;  // param(v, 9); empty: throws
    } cases[] = {
        {1.5, 1.5, 1.5},      {"2", 2.0, 2.0},       {" 0.5 ", 0.5, 0.5},   {true, 1.0, 1.0},
        {nullptr, 9.0, 9.0},  {block, 0.25, 0.25},   {no_default, 9.0, 9.0},
        {"abc", 9.0, {}},     {json::array(), 9.0, {}}, {json{{"default", "x"}}, 9.0, {}},
        {json{{"default", nullptr}}, 9.0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(cfg::number_or(c.v, 9.0), c.lenient) << c.v.dump();
        const json holder = {{"key", c.v}};
        EXPECT_DOUBLE_EQ(cfg::number_at(holder, "key", 9.0), c.lenient) << c.v.dump();
        if (c.strict) {
            EXPECT_DOUBLE_EQ(cfg::param(c.v, 9.0), *c.strict) << c.v.dump();
            EXPECT_DOUBLE_EQ(cfg::param_at(holder, "key", 9.0), *c.strict) << c.v.dump();
        } else {
            EXPECT_THROW(cfg::param(c.v, 9.0), cfg::ValueError) << c.v.dump();
            EXPECT_THROW(cfg::param_at(holder, "key", 9.0), std::invalid_argument) << c.v.dump();
        }
    }
    EXPECT_DOUBLE_EQ(cfg::number_at(json::object(), "missing", 4.0), 4.0);
    EXPECT_DOUBLE_EQ(cfg::param_at(json::object(), "missing", 4.0), 4.0);
    EXPECT_DOUBLE_EQ(cfg::number_or(nullptr, 4.0), 4.0);

    const json m = {{"p", {{"a", 1}}}, {"n", 2}, {"t", "x"}};
    EXPECT_EQ(cfg::sub(m, "p"), (json{{"a", 1}}));
    EXPECT_TRUE(cfg::sub(m, "n").is_object() && cfg::sub(m, "n").empty());
    EXPECT_TRUE(cfg::sub(json(3), "p").empty());
    EXPECT_EQ(cfg::text_at(m, "t", "d"), "x");
    EXPECT_EQ(cfg::text_at(m, "n", "d"), "d");
    EXPECT_EQ(cfg::get(m, "missing"), nullptr);
    EXPECT_EQ(cfg::get_or(m, "missing", 7), json(7));
}

TEST(ConfigValues, NumberRules) {
    struct Mod {
        double a, b, mod, floordiv;
    } mods[] = {
        {7, 3, 1, 2},     {-7, 3, 2, -3},   {7, -3, -2, -3},  {-7, -3, -1, 2},
        {5.5, 2, 1.5, 2}, {-0.25, 1, 0.75, -1}, {6, 3, 0, 2},
    };
    for (const auto& c : mods) {
        EXPECT_DOUBLE_EQ(cfg::mod(c.a, c.b), c.mod) << c.a << " % " << c.b;
        EXPECT_DOUBLE_EQ(cfg::floordiv(c.a, c.b), c.floordiv) << c.a << " // " << c.b;
    }
    EXPECT_TRUE(std::signbit(cfg::mod(6, -3)));  // a zero result takes the divisor's sign
    EXPECT_THROW(cfg::mod(1, 0), cfg::ZeroDivisionError);
    EXPECT_THROW(cfg::floordiv(1, 0), cfg::ZeroDivisionError);
    EXPECT_THROW(cfg::div(1, 0), cfg::ZeroDivisionError);
    EXPECT_THROW(cfg::div(0, -0.0), cfg::ZeroDivisionError);
    EXPECT_DOUBLE_EQ(cfg::div(1, 4), 0.25);

    struct Round {
        double x, want;
    } rounds[] = {
        {0.5, 0},  {1.5, 2},  {2.5, 2},  {-0.5, -0}, {-1.5, -2}, {-2.5, -2},
        {2.4, 2},  {2.6, 3},  {-2.6, -3}, {3, 3},    {1e300, 1e300},
    };
    for (const auto& c : rounds) EXPECT_DOUBLE_EQ(cfg::round_half_even(c.x), c.want) << c.x;
}

TEST(ConfigValues, CacheFollowsRevision) {
    json conf = {{"params", {{"speed", 2}}}};
    cfg::ParamsCache<double> cache;
    auto read = [](const json& c) { return cfg::number_at(cfg::sub(c, "params"), "speed", 1.0); };
    EXPECT_DOUBLE_EQ(cache.get(conf, read), 2.0);
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(cache.get(conf, read), 2.0);
    EXPECT_EQ(cache.reads(), 1u);  // read once while the revision stands

    conf["params"]["speed"] = 3;  // edited in place ...
    EXPECT_DOUBLE_EQ(cache.get(conf, read), 2.0);
    const uint64_t before = cfg::revision();
    EXPECT_GT(cfg::bump_revision(), before);  // ... and announced
    EXPECT_DOUBLE_EQ(cache.get(conf, read), 3.0);
    EXPECT_EQ(cache.reads(), 2u);

    const json other = {{"params", {{"speed", 5}}}};  // another configuration object
    EXPECT_DOUBLE_EQ(cache.get(other, read), 5.0);
    cache.invalidate();
    EXPECT_DOUBLE_EQ(cache.get(other, read), 5.0);
    EXPECT_EQ(cache.reads(), 4u);

    // A read that throws leaves nothing cached; the next call tries again.
    int calls = 0;
    cfg::ParamsCache<double> failing;
    auto bad = [&](const json& c) {
        ++calls;
        return cfg::param_at(c, "x");
    };
    const json broken = {{"x", "abc"}};
    EXPECT_THROW(failing.get(broken, bad), cfg::ValueError);
    EXPECT_THROW(failing.get(broken, bad), cfg::ValueError);
    EXPECT_EQ(calls, 2);
}

// ---- comma-decimal locale ----

namespace {

// The values the locale test compares, one per line, written with std::to_chars (exact, and the
// same under every locale).
std::string reader_values() {
    const json conf = {
        {"a", "0.5"}, {"b", " 1.25 "}, {"c", "1e-3"}, {"d", 0.75}, {"e", {{"ui_key", "k"}, {"default", "2.5"}}},
        {"f", "3"}, {"g", "0,5"},
    };
    std::ostringstream out;
    char buf[64];
    auto put = [&](double v) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out << std::string(buf, r.ptr) << '\n';
    };
    for (const char* k : {"a", "b", "c", "d", "e", "f", "g"}) {
        put(cfg::number_at(conf, k, -1.0));
        double d = -1;
        put(cfg::try_float(conf[k], d) ? d : -1.0);
    }
    put(cfg::param_at(conf, "e"));
    put(static_cast<double>(cfg::to_int(conf["f"])));
    put(cfg::parse_float("6.02e23").value_or(-1));
    return out.str();
}

const char* const CHILD_ENV = "OSBN_CONFIG_VALUES_LOCALE_CHILD";

}  // namespace

// Runs inside the child process started by ReadsTheSameUnderCommaDecimalLocale: its Qt
// application has already set the locale from the environment.
TEST(ConfigValuesLocale, ChildReads) {
    if (qEnvironmentVariableIsEmpty(CHILD_ENV)) GTEST_SKIP() << "runs only as the locale test's child process";
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(numeric, nullptr);
    std::printf("LC_NUMERIC=%s\n", numeric);
    // The hazard is real here: the C library reads "0.5" as 0 under this locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);
    std::printf("VALUES-BEGIN\n%sVALUES-END\n", reader_values().c_str());
}

TEST(ConfigValuesLocale, ReadsTheSameUnderCommaDecimalLocale) {
    if (!qEnvironmentVariableIsEmpty(CHILD_ENV)) GTEST_SKIP() << "child process";
    // Build a German locale into a private folder (no root needed); LOCPATH points glibc at it.
    const QString locdir = osbn::test::fresh_dir("locales");
    QProcess gen;
    gen.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locdir + "/de_DE.UTF-8"});
    if (!gen.waitForStarted(30000)) GTEST_SKIP() << "localedef is not installed (package 'locales'): cannot build a comma-decimal locale";
    gen.waitForFinished(120000);
    if (!QDir(locdir + "/de_DE.UTF-8").exists())
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8: " << gen.readAllStandardError().toStdString();

    const std::string want = reader_values();  // this process: C numeric locale
    ASSERT_STREQ(std::localeconv()->decimal_point, ".");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCPATH", locdir);
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.insert("LANG", "de_DE.UTF-8");
    env.insert(CHILD_ENV, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConfigValuesLocale.ChildReads"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string out = child.readAllStandardOutput().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out << child.readAllStandardError().toStdString();
    ASSERT_NE(out.find("LC_NUMERIC=de_DE.UTF-8"), std::string::npos) << out;
    const auto b = out.find("VALUES-BEGIN\n"), e = out.find("VALUES-END");
    ASSERT_TRUE(b != std::string::npos && e != std::string::npos) << out;
    EXPECT_EQ(out.substr(b + 13, e - b - 13), want);
    EXPECT_EQ(want.substr(0, 4), "0.5\n");  // "0.5" read as 0.5 here too
}
