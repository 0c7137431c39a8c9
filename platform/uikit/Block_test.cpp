// ui::Block: copies share one body, as the platform's heap blocks do.
#include "Block.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using ui::Block;

TEST(Block, CopiesShareOneBodyThatLivesUntilTheLastCopyGoes) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    Block<int(int)> first = [captured](int n) { return *captured += n; };
    captured.reset();
    {
        Block<int(int)> second = first;
        Block<int(int)> third = second;
        EXPECT_TRUE(second.sharesBodyWith(first));
        EXPECT_EQ(first.useCount(), 3);
        EXPECT_EQ(third(2), 2);
        EXPECT_EQ(first(3), 5) << "one capture for every copy, not one each";
        first = nullptr;
        EXPECT_FALSE(watch.expired()) << "the copies still hold the body";
    }
    EXPECT_TRUE(watch.expired()) << "the captures went with the last copy";
}

TEST(Block, MovingHandsTheBodyOverAndLeavesNoBlock) {
    Block<void()> a = [] {};
    Block<void()> b = std::move(a);
    EXPECT_FALSE(a); // NOLINT: the moved-from block is empty by contract
    EXPECT_TRUE(b);
    EXPECT_EQ(b.useCount(), 1);
}

// Whatever stands for no block makes none; calling none throws as an empty std::function does.
TEST(Block, NothingMakesAnEmptyBlock) {
    void (*none)() = nullptr;
    const Block<void()> empties[] = {Block<void()>(), Block<void()>(nullptr), Block<void()>(std::function<void()>()),
                                     Block<void()>(none)};
    for (const auto& empty : empties) {
        EXPECT_FALSE(empty);
        EXPECT_EQ(empty.useCount(), 0);
        EXPECT_THROW(empty(), std::bad_function_call);
    }
    EXPECT_TRUE(Block<void()>(std::function<void()>([] {})));
}

TEST(Block, WhatTheBodyRaisesReachesTheCaller) {
    Block<void(int)> raising = [](int) { throw std::runtime_error("raised"); };
    EXPECT_THROW(raising(1), std::runtime_error);
}

} // namespace
