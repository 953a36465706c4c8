// The attention word of a run: the running thread raises and lowers its own request while
// another thread may cancel at any moment; a cancel must never be lost.
#include "Core/BasicExecutionCancellation.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ExecutionCancellationTest, TheRunsOwnRequestNeverHidesOrClearsACancel)
{
    BasicExecutionCancellation cancellation;
    EXPECT_FALSE(cancellation.needsAttention());
    cancellation.requestAttention();
    EXPECT_TRUE(cancellation.needsAttention());
    EXPECT_FALSE(cancellation.isCancelled());
    cancellation.clearAttentionRequest();
    EXPECT_FALSE(cancellation.needsAttention());

    cancellation.requestAttention();
    cancellation.cancel();
    cancellation.clearAttentionRequest();
    EXPECT_TRUE(cancellation.isCancelled());
    EXPECT_TRUE(cancellation.needsAttention());
}

TEST(ExecutionCancellationTest, ACancelFromAnotherThreadSurvivesTheRunsRearming)
{
    BasicExecutionCancellation cancellation;
    std::atomic<bool> started{false};
    std::thread canceller([&] {
        while (!started.load()) std::this_thread::yield();
        cancellation.cancel();
    });
    // The run keeps raising and lowering its request while the cancel comes in.
    started.store(true);
    for (int round = 0; round < 200000; ++round) {
        cancellation.requestAttention();
        cancellation.clearAttentionRequest();
    }
    canceller.join();
    cancellation.clearAttentionRequest();
    EXPECT_TRUE(cancellation.isCancelled());
    EXPECT_TRUE(cancellation.needsAttention());
}
