/*
 * Sums record CRCs on one worker thread fed through a queue that lock_ guards. Start queues a job
 * and returns its ticket, the new value of started_. Work takes jobs in order, sums each without
 * the lock and raises summed_. Without a thread, Start sums at once and Wait returns.
 */
#include "conversion/RecordCrcs.h"

#include <system_error>
#include <utility>

#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"

namespace conversion {

RecordCrcs::RecordCrcs() {
    try {
        thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: Start sums on the caller's.
    }
}

RecordCrcs::~RecordCrcs() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ending_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
}

void RecordCrcs::Sum(const Job& job) {
    for (const Record& record : job.records) {
        std::uint8_t* bytes = job.block + record.at;
        // Sums bytes 2 to length-1 from 0xFFFF and stores the result over bytes 0 and 1; a 39-byte
        // record sums 37 bytes.
        storage::StoreLittleEndian(bytes,
                                   storage::UpdateCRC16(bytes + 2, record.length - 2, 0xFFFF));
    }
}

std::uint64_t RecordCrcs::Start(std::uint8_t* block, std::vector<Record> records) {
    Job job{block, std::move(records)};
    if (!thread_.joinable()) {
        Sum(job);
        return ++started_;
    }
    std::uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(job));
        ticket = ++started_;
    }
    changed_.notify_all();
    return ticket;
}

void RecordCrcs::Wait(std::uint64_t ticket) {
    if (!thread_.joinable()) {
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    // Tickets count up by one and jobs finish in order, so summed_ reaching ticket covers every
    // earlier block too.
    changed_.wait(hold, [&] { return summed_ >= ticket; });
}

void RecordCrcs::Work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return ending_ || !jobs_.empty(); });
        // Ending_ alone does not return while jobs remain, so queued blocks are still summed.
        if (jobs_.empty()) {
            return;  // ending, with nothing left to sum
        }
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is free during the sum, so Start can queue more blocks meanwhile.
        hold.unlock();
        Sum(job);
        hold.lock();
        ++summed_;
        changed_.notify_all();
    }
}

}  // namespace conversion
