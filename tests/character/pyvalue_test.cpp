#include <gtest/gtest.h>

#include "character/pyvalue.h"

using osbn::json;
namespace pyv = osbn::pyv;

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
