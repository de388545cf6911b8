// The CRC-16 of patched records, summed on a thread of its own while the run reads and
// writes the table's other blocks, so that the sums take the second core.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace conversion {

class RecordCrcs {
  public:
    // A record of a block: where it begins in the block and its length, at least 2.
    struct Record {
        std::size_t at = 0;
        std::size_t length = 0;
    };

    RecordCrcs();
    // Finishes what was handed over before the thread ends.
    ~RecordCrcs();
    RecordCrcs(const RecordCrcs&) = delete;
    RecordCrcs& operator=(const RecordCrcs&) = delete;

    // Gives each record of `block` the CRC-16 of its bytes 2 to L-1 in its first two bytes,
    // little-endian. Nothing may touch the block until Wait(ticket) has returned; blocks
    // are summed in the order they come. Without a thread of its own it sums at once.
    std::uint64_t Start(std::uint8_t* block, std::vector<Record> records);
    // Waits until the block of `ticket`, and every block before it, has its CRCs.
    void Wait(std::uint64_t ticket);

  private:
    struct Job {
        std::uint8_t* block = nullptr;
        std::vector<Record> records;
    };
    static void Sum(const Job& job);
    void Work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::uint64_t started_ = 0;
    std::uint64_t summed_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace conversion
