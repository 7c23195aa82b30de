#pragma once

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Runs first() on the calling thread, then work(i) for every i below nCount on up to nThreads
// threads, the calling one among them; work must not throw (a task keeps its own failure for
// its caller). Where no more threads can be made (a process limit, too little memory for their
// stacks), the calling one does what they leave. Every thread is joined on the way out, even
// when first throws.
template <class First, class Work>
void ShareWork(unsigned nThreads, std::size_t nCount, First first, Work work)
{
    std::atomic<std::size_t> nNext{0};
    auto take = [&]
    {
        for (std::size_t i = nNext++; i < nCount; i = nNext++)
            work(i);
    };
    std::vector<std::jthread> threads;
    try
    {
        for (unsigned i = 1; i < nThreads && i <= nCount; ++i)
            threads.emplace_back(take);
    }
    catch (const std::system_error&)
    {
    }
    first();
    take();
}
