// The content of a file in a view of the disk (DiskView.h): a row of pieces that name
// where their bytes come from, a range of a file on the disk, bytes the run wrote, or
// zeros, so that a view can hold the restore of a gigabyte from a journal in a few
// pieces. Written bytes are kept up to a budget; beyond it the oldest are forgotten, and
// reading them again is refused rather than guessed: no run reads back what it streamed
// out, so that never happens to a run.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace storage {

// Bytes a run wrote, shared by the pieces that hold them until they are forgotten.
struct WrittenBytes {
    std::vector<std::uint8_t> bytes;
    bool forgotten = false;
};

// Keeps written bytes up to `budget` bytes in all, forgetting the oldest beyond it.
class WrittenBudget {
  public:
    explicit WrittenBudget(std::uint64_t budget) : budget_(budget) {}
    std::shared_ptr<WrittenBytes> Keep(const void* data, std::uint64_t count);

  private:
    struct Kept {
        std::weak_ptr<WrittenBytes> bytes;
        std::uint64_t size = 0;
    };

    std::uint64_t budget_;
    std::uint64_t held_ = 0;
    std::deque<Kept> kept_;
};

class ViewContent {
  public:
    struct Piece {
        enum class Kind { Zeros, Disk, Written };
        Kind kind = Kind::Zeros;
        std::uint64_t length = 0;
        std::shared_ptr<const std::u16string> disk;  // Disk: the file on the disk
        std::shared_ptr<WrittenBytes> written;       // Written: the bytes
        std::uint64_t from = 0;                      // where in either they begin
    };

    // The whole content of a file on the disk, of `size` bytes.
    static ViewContent OfDiskFile(const std::u16string& path, std::uint64_t size);

    std::uint64_t Size() const { return size_; }
    // Cuts the content or extends it with zeros.
    void Resize(std::uint64_t size);
    // Puts `pieces` at `at`, over what stood there; a gap before them reads as zeros.
    void Put(std::uint64_t at, const std::vector<Piece>& pieces);
    // The pieces of [at, at + count), cut to the content's end.
    std::vector<Piece> Slice(std::uint64_t at, std::uint64_t count) const;
    // How many of the file system's blocks of `blockSize` bytes from block `first` up to
    // (not with) block `end` hold bytes of the content: a block that only zeros from a
    // growth of the size touch is a hole, as file systems keep it. A file on the disk
    // counts as holding every block of its bytes.
    std::uint64_t BlocksHeld(std::uint64_t blockSize, std::uint64_t first, std::uint64_t end) const;
    std::uint64_t BlocksHeld(std::uint64_t blockSize) const {
        return BlocksHeld(blockSize, 0, (size_ + blockSize - 1) / blockSize);
    }
    // Reads [at, at + count) into `buffer`, cut to the content's end; the count read, or
    // nothing when a file on the disk cannot be read. Raises the internal failure of the
    // view ("DiskView") for bytes it forgot.
    std::optional<std::uint64_t> Read(std::uint64_t at, void* buffer, std::uint64_t count) const;

  private:
    // Makes a piece begin at `at` (within the content).
    void SplitAt(std::uint64_t at);

    std::map<std::uint64_t, Piece> pieces_;  // by where each begins; they touch, without gaps
    std::uint64_t size_ = 0;
};

}  // namespace storage
