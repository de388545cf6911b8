// The room of the file system in a view of the disk: what the run's writes take and its
// deletions give back, counted in blocks.
#include "storage/DiskView.h"
#include "storage/DiskViewParts.h"
#include "storage/Paths.h"

namespace storage {

namespace {

std::uint64_t BlocksOfSize(std::uint64_t size, std::uint64_t blockSize) {
    return (size + blockSize - 1) / blockSize;
}

// The blocks of a file on the disk: every block of its bytes.
std::uint64_t BlocksOfDiskFile(const std::u16string& path, std::uint64_t blockSize) {
    const platform::Handle file = platform::OpenFile(path, platform::kReadShared);
    if (file == platform::kInvalidHandle) {
        return 0;
    }
    const std::uint32_t size = platform::GetFileSize(file);
    platform::CloseFile(file);
    return size == platform::kInvalidPosition ? 0 : BlocksOfSize(size, blockSize);
}

}  // namespace

bool DiskView::KnowsSpace(const std::u16string& near) {
    if (!spaceAsked_) {
        spaceAsked_ = true;
        std::u16string at = ViewPath(near).value_or(near);
        while (!at.empty()) {
            if (const std::optional<platform::FreeSpace> space = platform::GetFreeSpace(at)) {
                if (space->blockSize != 0) {
                    blockSize_ = space->blockSize;
                    blocksLeft_ = space->bytes / space->blockSize;
                }
                break;
            }
            const std::u16string up = GetPathFolder(at, true);
            if (up.size() >= at.size()) {
                break;
            }
            at = up;
        }
    }
    return blockSize_ != 0;
}

std::optional<platform::FreeSpace> DiskView::FreeRoom(const std::u16string& path) {
    lastError_ = 0;
    // The room as the run has left it so far, counted from the disk's at the first ask.
    if (!KnowsSpace(path)) {
        return std::nullopt;
    }
    return platform::FreeSpace{blocksLeft_ * blockSize_, blockSize_};
}

std::uint64_t DiskView::RoomFor(const Open& open, const ViewContent& content, std::uint64_t at,
                                std::uint64_t count) {
    if (count == 0 || !KnowsSpace(open.path)) {
        return count;
    }
    const std::uint64_t first = at / blockSize_;
    const std::uint64_t end = BlocksOfSize(at + count, blockSize_);
    const std::uint64_t needed = end - first - content.BlocksHeld(blockSize_, first, end);
    if (needed <= blocksLeft_) {
        blocksLeft_ -= needed;
        return count;
    }
    // The disk writes block by block until one cannot be had.
    for (std::uint64_t block = first; block != end; ++block) {
        if (content.BlocksHeld(blockSize_, block, block + 1) != 0) {
            continue;
        }
        if (blocksLeft_ == 0) {
            return std::max(block * blockSize_, at) - at;
        }
        --blocksLeft_;
    }
    return count;
}

void DiskView::GiveBackBlocksOf(const std::u16string& path, const Found& found) {
    if (!KnowsSpace(path)) {
        return;
    }
    if (found.where == Found::Where::Overlay) {
        const Entry& entry = *found.entry;
        if (entry.content != nullptr) {
            blocksLeft_ += entry.content->BlocksHeld(blockSize_);
        } else if (!entry.disk.empty()) {
            blocksLeft_ += BlocksOfDiskFile(entry.disk, blockSize_);
        }
    } else if (found.where == Found::Where::Disk) {
        blocksLeft_ += BlocksOfDiskFile(found.disk, blockSize_);
    }
}

void DiskView::Resize(Open& open, std::uint64_t size) {
    ViewContent& content = ContentToChange(open);
    if (size >= content.Size() || !KnowsSpace(open.path)) {
        content.Resize(size);
        return;
    }
    const std::uint64_t before = content.BlocksHeld(blockSize_);
    content.Resize(size);
    blocksLeft_ += before - content.BlocksHeld(blockSize_);
}

}  // namespace storage
