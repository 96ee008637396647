#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/PixelStore.h"

// Runs are aligned, never overlap, and given-back runs join their neighbours: after any order
// of giving back, the whole room is one free place again and a run of all of it fits.
TEST(PixelStore, GivenBackRunsJoinIntoOneFreePlace) {
    PixelStore store(4096, 8);
    const std::size_t sizes[] = {100, 1, 700, 16, 333, 64};
    for (const std::vector<int>& order :
         {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{5, 3, 1, 0, 2, 4},
          std::vector<int>{2, 4, 0, 5, 1, 3}}) {
        std::uint32_t* runs[6];
        for (int i = 0; i < 6; ++i) {
            runs[i] = store.Take(sizes[i]);
            ASSERT_NE(runs[i], nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(runs[i]) % 64, 0u);
            for (std::size_t k = 0; k < sizes[i]; ++k) runs[i][k] = static_cast<std::uint32_t>(i);
        }
        for (int i = 0; i < 6; ++i) {
            for (std::size_t k = 0; k < sizes[i]; ++k) ASSERT_EQ(runs[i][k], static_cast<std::uint32_t>(i));
        }
        for (const int i : order) store.Give(runs[i], sizes[i]);
        EXPECT_EQ(store.Used(), 0u);
        EXPECT_EQ(store.Runs(), 0u);
        std::uint32_t* all = store.Take(store.Capacity());
        EXPECT_NE(all, nullptr) << "the free places joined";
        store.Give(all, store.Capacity());
    }
}

// A picture that changes size every time (a count) takes the lowest place that holds it, so
// the storage touched stays near what is in use; a run larger than any free place, or one
// more than the runs allowed, is refused.
TEST(PixelStore, ChangingPicturesStayPackedAndFullStorageRefuses) {
    PixelStore store(1u << 16, 4);
    std::uint32_t* label = store.Take(2000);
    std::size_t countSize = 500;
    std::uint32_t* count = store.Take(countSize);
    for (std::size_t n = 400; n < 1400; n += 7) {
        store.Give(count, countSize);
        count = store.Take(n);
        countSize = n;
        ASSERT_NE(count, nullptr);
    }
    EXPECT_LE(store.Reached(), PixelStore::Rounded(2000) + 2 * PixelStore::Rounded(1400));
    EXPECT_EQ(store.Take(1u << 16), nullptr);
    std::uint32_t* a = store.Take(16);
    std::uint32_t* b = store.Take(16);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(store.Take(16), nullptr) << "four runs at most";
    store.Give(a, 16);
    store.Give(b, 16);
    store.Give(label, 2000);
    store.Give(count, countSize);
    EXPECT_EQ(store.Used(), 0u);
}
