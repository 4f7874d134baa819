#include <gtest/gtest.h>

#include <cmath>

#include "character/pyvalue.h"

using osbn::json;
namespace pyv = osbn::pyv;

TEST(PyValue, SetValues) {
    struct Case {
        json v;
        bool set;
    } cases[] = {
        {nullptr, false}, {false, false}, {true, true},   {0, false},         {0.0, false},
        {2, true},        {-0.5, true},   {"", false},    {"0", true},        {json::array(), false},
        {json::array({0}), true},          {json::object(), false}, {json{{"a", nullptr}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(pyv::is_set(c.v), c.set) << c.v.dump();
    EXPECT_FALSE(pyv::is_set(static_cast<const json*>(nullptr)));
}

TEST(PyValue, WholeNumbers) {
    struct Case {
        json v;
        bool ok;
        int64_t want;
    } cases[] = {
        {3, true, 3},       {3.9, true, 3},      {-3.9, true, -3},  {"3", true, 3},     {" -2 ", true, -2},
        {"+7", true, 7},    {"1_000", true, 1000}, {true, true, 1}, {false, true, 0},   {"2.9", false, 0},
        {"abc", false, 0},  {"", false, 0},      {nullptr, false, 0}, {json::array(), false, 0},
        {json::object(), false, 0}, {"1__0", false, 0}, {"_1", false, 0},
    };
    for (const auto& c : cases) {
        int64_t out = -99;
        EXPECT_EQ(pyv::try_int(c.v, out), c.ok) << c.v.dump();
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.v.dump();
        }
    }
    EXPECT_THROW(pyv::to_int(std::nan("")), pyv::ValueError);
    try {
        pyv::to_int("abc");
    } catch (const pyv::ValueError& e) {
        EXPECT_STREQ(e.what(), "invalid literal for int() with base 10: 'abc'");
    }
}

TEST(PyValue, FloatNumbers) {
    struct Case {
        json v;
        bool ok;
        double want;
    } cases[] = {
        {1, true, 1.0},       {0.75, true, 0.75}, {"0.75", true, 0.75}, {" 1e-3 ", true, 0.001}, {true, true, 1.0},
        {"abc", false, 0},    {nullptr, false, 0}, {"", false, 0},      {json::array(), false, 0}, {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        double out = -99;
        EXPECT_EQ(pyv::try_float(c.v, out), c.ok) << c.v.dump();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, c.want) << c.v.dump();
        }
    }
    double nan_out = 0;
    EXPECT_TRUE(pyv::try_float("nan", nan_out));
    EXPECT_TRUE(std::isnan(nan_out));
}

TEST(PyValue, Equality) {
    EXPECT_TRUE(pyv::deep_equal(1, 1.0));
    EXPECT_FALSE(pyv::deep_equal(true, 1));
    EXPECT_FALSE(pyv::deep_equal("1", 1));
    EXPECT_TRUE(pyv::deep_equal(json{{"a", 1}, {"b", json::array({2.0})}}, json{{"b", json::array({2})}, {"a", 1.0}}));
    EXPECT_FALSE(pyv::deep_equal(json{{"a", 1}}, json{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(pyv::deep_equal(json::array({1, 2}), json::array({2, 1})));
}

TEST(PyValue, LogText) {
    struct Case {
        json v;
        const char* text;
    } cases[] = {
        {nullptr, "None"}, {true, "True"},     {false, "False"},     {1, "1"},     {1.0, "1.0"},
        {0.8, "0.8"},      {1e-05, "1e-05"},   {"abc", "abc"},       {json::array({nullptr, "a", 2.5}), "[None, 'a', 2.5]"},
        {json{{"k", true}}, "{'k': True}"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyv::str(c.v), c.text) << c.v.dump();
    EXPECT_EQ(pyv::repr("it's"), "'it\\'s'");
}
