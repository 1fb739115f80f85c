// The queue between the bundle reader and the decoder threads: its bound on
// jobs and on bytes in flight, and how a failure or the reader's end wakes
// the threads waiting on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <vector>

#include "media/texture_queue.h"

namespace vt4 {
namespace {

using namespace std::chrono_literals;

ExtractionJob Job(std::size_t bytes) {
    ExtractionJob job;
    job.path = "vt4patch-hd-textures/" + std::to_string(bytes) + ".dds";
    job.data.assign(bytes, 0x5a);
    return job;
}

// Pushes on another thread; the future is ready once the push returned.
std::future<bool> PushLater(ExtractionQueue& queue, std::size_t bytes) {
    return std::async(std::launch::async, [&queue, bytes] {
        ExtractionJob job = Job(bytes);
        return queue.Push(job);
    });
}

TEST(ExtractionQueue, BoundsJobsAndBytesButAlwaysLetsOneJobThrough) {
    const struct Case {
        const char* name;
        std::size_t maxJobs;
        std::uint64_t maxBytes;
        std::vector<std::size_t> queued;
        std::size_t next;
        bool nextWaits;
    } cases[] = {
        {"bytes up to the bound go in", 32, 1000, {600}, 400, false},
        {"one byte over the bound waits", 32, 1000, {600}, 401, true},
        {"a job larger than the bound goes into an empty queue", 32, 1000, {}, 5000, false},
        {"nothing joins a job larger than the bound", 32, 1000, {5000}, 1, true},
        {"an empty job fits a full byte bound", 32, 1000, {1000}, 0, false},
        {"the 33rd job waits", 32, 1u << 30, std::vector<std::size_t>(32, 1), 1, true},
        {"the 32nd job goes in", 32, 1u << 30, std::vector<std::size_t>(31, 1), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionQueue queue(c.maxJobs, c.maxBytes);
        std::uint64_t bytes = 0;
        for (std::size_t size : c.queued) {
            ExtractionJob job = Job(size);
            ASSERT_TRUE(queue.Push(job));
            bytes += size;
        }
        std::future<bool> push = PushLater(queue, c.next);
        if (c.nextWaits) {
            EXPECT_EQ(push.wait_for(200ms), std::future_status::timeout);
            EXPECT_EQ(queue.QueuedBytes(), bytes);
            EXPECT_EQ(queue.QueuedJobs(), c.queued.size());
            // Taking the oldest job makes room.
            ExtractionJob taken;
            ASSERT_TRUE(queue.Pop(taken));
            EXPECT_EQ(taken.data.size(), c.queued.front());
            bytes -= c.queued.front();
        }
        ASSERT_EQ(push.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(push.get());
        EXPECT_EQ(queue.QueuedBytes(), bytes + c.next);
    }
}

TEST(ExtractionQueue, AFailureWakesEveryWaiterAndKeepsOnlyTheFirstText) {
    ExtractionQueue queue(1, 1000);
    ExtractionJob first = Job(10);
    ASSERT_TRUE(queue.Push(first));
    std::future<bool> waitingPush = PushLater(queue, 10);
    EXPECT_EQ(waitingPush.wait_for(100ms), std::future_status::timeout);

    queue.Fail(L"first");
    queue.Fail(L"second");
    ASSERT_EQ(waitingPush.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waitingPush.get());
    EXPECT_TRUE(queue.Failed());
    EXPECT_EQ(queue.FirstError(), L"first");
    // Queued jobs are left undone, and a refused job keeps its data.
    ExtractionJob job;
    EXPECT_FALSE(queue.Pop(job));
    ExtractionJob refused = Job(7);
    EXPECT_FALSE(queue.Push(refused));
    EXPECT_EQ(refused.data.size(), 7u);
}

TEST(ExtractionQueue, DecodersTakeEveryJobInOrderThenEndWhenTheReaderIsDone) {
    ExtractionQueue queue(32, 1000);
    std::future<std::size_t> waitingPop = std::async(std::launch::async, [&queue] {
        std::size_t taken = 0;
        ExtractionJob job;
        while (queue.Pop(job)) {
            EXPECT_EQ(job.data.size(), taken + 1);
            ++taken;
        }
        return taken;
    });
    for (std::size_t size = 1; size <= 100; ++size) {
        ExtractionJob job = Job(size);
        ASSERT_TRUE(queue.Push(job));
    }
    queue.Finish();
    ASSERT_EQ(waitingPop.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waitingPop.get(), 100u);
    EXPECT_FALSE(queue.Failed());
}

}  // namespace
}  // namespace vt4
