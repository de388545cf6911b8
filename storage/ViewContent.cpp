/*
 * Keeps a file's content as a map of touching pieces keyed by start offset, each naming zeros, a
 * range of a disk file, or bytes held in a WrittenBytes. SplitAt makes a boundary at an offset;
 * Resize and Put build on it, splitting, erasing the covered keys and inserting, and Put merges a
 * new piece into the one before it when it continues it. Slice cuts the pieces of a range and Read
 * copies them out, reading disk ranges afresh each time. WrittenBudget hands out the shared
 * buffers and empties the oldest once their total passes the budget, which Read then refuses.
 */
#include "storage/ViewContent.h"

#include <algorithm>
#include <cstring>

#include "storage/ErrorSites.h"

namespace storage {

namespace {

using Piece = ViewContent::Piece;

// Reads `count` bytes at `offset` of a file on the disk.
bool ReadDisk(const std::u16string& path, std::uint64_t offset, void* buffer, std::uint64_t count) {
    // Opens, seeks, reads and closes on every call; the read counts only when the seek lands at
    // offset and every byte arrives.
    const platform::Handle handle = platform::OpenFile(path, platform::kReadShared);
    if (handle == platform::kInvalidHandle) {
        return false;
    }
    std::uint32_t done = 0;
    const bool read = platform::SetFilePointer(handle, static_cast<std::int32_t>(offset),
                                               platform::SeekOrigin::Begin) == offset &&
                      platform::ReadFile(handle, buffer, static_cast<std::uint32_t>(count), done) &&
                      done == count;
    platform::CloseFile(handle);
    return read;
}

// The part of a piece from `skip` on, `length` long.
Piece Part(const Piece& piece, std::uint64_t skip, std::uint64_t length) {
    // Moving from by skip keeps the part pointing at the right place in its file or bytes; a Zeros
    // piece never reads from.
    Piece part = piece;
    part.from += skip;
    part.length = length;
    return part;
}

// Whether `next` continues `piece` where it ends, so that the two are one.
bool Continues(const Piece& piece, const Piece& next) {
    if (piece.kind != next.kind) {
        return false;
    }
    // Zeros always join; disk and written pieces join only when they name the same file text or
    // the same buffer and next starts where piece stops in it.
    switch (piece.kind) {
        case Piece::Kind::Zeros:
            return true;
        case Piece::Kind::Disk:
            return *piece.disk == *next.disk && piece.from + piece.length == next.from;
        case Piece::Kind::Written:
            return piece.written == next.written && piece.from + piece.length == next.from;
    }
    return false;
}

}  // namespace

std::shared_ptr<WrittenBytes> WrittenBudget::Keep(const void* data, std::uint64_t count) {
    auto kept = std::make_shared<WrittenBytes>();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    kept->bytes.assign(bytes, bytes + count);
    kept_.push_back({kept, count});
    held_ += count;
    // The newest bytes are always kept: the write that made them may be read back at once.
    while (held_ > budget_ && kept_.size() > 1) {
        const Kept oldest = kept_.front();
        kept_.pop_front();
        held_ -= oldest.size;
        // Bytes that no piece holds any more are gone already.
        if (const std::shared_ptr<WrittenBytes> bytes = oldest.bytes.lock()) {
            bytes->bytes.clear();
            bytes->bytes.shrink_to_fit();
            bytes->forgotten = true;
        }
    }
    return kept;
}

ViewContent ViewContent::OfDiskFile(const std::u16string& path, std::uint64_t size) {
    ViewContent content;
    if (size != 0) {
        Piece piece;
        piece.kind = Piece::Kind::Disk;
        piece.length = size;
        piece.disk = std::make_shared<const std::u16string>(path);
        content.pieces_[0] = piece;
    }
    content.size_ = size;
    return content;
}

void ViewContent::SplitAt(std::uint64_t at) {
    // Offsets 0 and size_ are already boundaries. Example: one piece [0,100) and SplitAt(40)
    // shorten it to 40 and add a piece at key 40 of length 60 whose from lies 40 further on.
    if (at == 0 || at >= size_) {
        return;
    }
    auto it = std::prev(pieces_.upper_bound(at));
    if (it->first == at) {
        return;
    }
    const std::uint64_t skip = at - it->first;
    const Piece tail = Part(it->second, skip, it->second.length - skip);
    it->second.length = skip;
    pieces_[at] = tail;
}

void ViewContent::Resize(std::uint64_t size) {
    if (size < size_) {
        // Shrinking, e.g. 100 to 60: a boundary is made at 60, then every piece from 60 on is
        // erased.
        SplitAt(size);
        pieces_.erase(pieces_.lower_bound(size), pieces_.end());
    } else if (size > size_) {
        Piece zeros;
        zeros.length = size - size_;
        auto last = pieces_.empty() ? pieces_.end() : std::prev(pieces_.end());
        // Growing adds to a trailing Zeros piece, or puts a new Zeros piece at the old end; from
        // an empty content it begins at key 0.
        if (last != pieces_.end() && last->second.kind == Piece::Kind::Zeros) {
            last->second.length += zeros.length;
        } else {
            pieces_[size_] = zeros;
        }
    }
    size_ = size;
}

void ViewContent::Put(std::uint64_t at, const std::vector<Piece>& pieces) {
    std::uint64_t length = 0;
    for (const Piece& piece : pieces) {
        length += piece.length;
    }
    if (length == 0) {
        return;
    }
    // A gap past the end is filled with zeros first, so the pieces keep touching.
    if (at > size_) {
        Resize(at);
    }
    const std::uint64_t end = at + length;
    SplitAt(at);
    SplitAt(end);
    // After both splits, exactly the keys inside [at, end) belong to the range being replaced.
    pieces_.erase(pieces_.lower_bound(at), pieces_.lower_bound(end));
    size_ = std::max(size_, end);
    std::uint64_t where = at;
    for (const Piece& piece : pieces) {
        if (piece.length == 0) {
            continue;
        }
        // A piece that goes on from the one before it joins it: a copy in many blocks
        // stays one piece.
        auto before = pieces_.lower_bound(where);
        if (before != pieces_.begin()) {
            --before;
            if (before->first + before->second.length == where &&
                Continues(before->second, piece)) {
                before->second.length += piece.length;
                where += piece.length;
                continue;
            }
        }
        pieces_[where] = piece;
        where += piece.length;
    }
}

std::vector<Piece> ViewContent::Slice(std::uint64_t at, std::uint64_t count) const {
    std::vector<Piece> slice;
    if (at >= size_) {
        return slice;
    }
    const std::uint64_t end = at + std::min(count, size_ - at);
    for (auto it = std::prev(pieces_.upper_bound(at)); it != pieces_.end() && it->first < end;
         ++it) {
        const std::uint64_t from = std::max(at, it->first);
        const std::uint64_t to = std::min(end, it->first + it->second.length);
        slice.push_back(Part(it->second, from - it->first, to - from));
    }
    return slice;
}

std::uint64_t ViewContent::BlocksHeld(std::uint64_t blockSize, std::uint64_t first,
                                      std::uint64_t end) const {
    // Example, blockSize 4096: a Disk piece [0,5000) and Zeros [5000,10000) give blocks 0 and 1,
    // so 2. next keeps a block that two non-zero pieces share from being counted twice.
    const std::uint64_t from = first * blockSize;
    const std::uint64_t to = std::min(end * blockSize, size_);
    if (from >= to) {
        return 0;
    }
    std::uint64_t held = 0;
    std::uint64_t next = first;  // the first block not counted yet
    for (auto it = std::prev(pieces_.upper_bound(from)); it != pieces_.end() && it->first < to;
         ++it) {
        if (it->second.kind == Piece::Kind::Zeros) {
            continue;
        }
        const std::uint64_t begin = std::max(it->first, from) / blockSize;
        // The block of the piece's last byte inside the range, hence the -1.
        const std::uint64_t last = (std::min(it->first + it->second.length, to) - 1) / blockSize;
        if (last >= std::max(begin, next)) {
            held += last + 1 - std::max(begin, next);
            next = last + 1;
        }
    }
    return held;
}

std::optional<std::uint64_t> ViewContent::Read(std::uint64_t at, void* buffer,
                                               std::uint64_t count) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint64_t done = 0;
    for (const Piece& piece : Slice(at, count)) {
        switch (piece.kind) {
            case Piece::Kind::Zeros:
                std::memset(out + done, 0, piece.length);
                break;
            case Piece::Kind::Disk:
                if (!ReadDisk(*piece.disk, piece.from, out + done, piece.length)) {
                    return std::nullopt;
                }
                break;
            case Piece::Kind::Written:
                // Bytes the budget forgot cannot be given back, so the read raises instead.
                if (piece.written->forgotten) {
                    basics::RaiseInternalError(site::kForgottenBytes);
                }
                std::memcpy(out + done, piece.written->bytes.data() + piece.from, piece.length);
                break;
        }
        done += piece.length;
    }
    // The count after the cut to the content's end, not the count asked for.
    return done;
}

}  // namespace storage
