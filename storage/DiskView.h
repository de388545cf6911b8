// The disk as a run would leave it, seen without changing it: what a check works on. The
// real tree shows through, with every change the run has made so far laid over it,
// contents included (ViewContent.h), and nothing is ever written.
//
// Each operation answers as the disk would after the run's changes, with the same
// failures. Entries that stand on the disk are asked there: a file the run opens is
// opened on the disk the way the run opens it, with the same share mode but reading only,
// and closed at once, so that a file another program holds is found, and the read-only
// test stands for the write; a deletion or a rename asks whether another program holds the
// entry, and whether its folder may be written. A folder the run holds (the owner lock) is
// held on the disk for as long as the run holds it, so that other programs stay out while
// the check looks. Among the run's own open files the view keeps the share modes itself.
//
// The room of the file system is kept as the disk would have it: asked once, at the first
// change that takes or gives back blocks, then counted in blocks as the run writes into
// holes and past the end, cuts files short and deletes them. A write that finds no room
// stores what fits and fails (ENOSPC) as the disk's would. The count is that of file
// systems that take room for file data alone, in blocks, and one file system for the run:
// folders, and what others write meanwhile, take none.
//
// Every walk of a run lists a folder in code-unit order (FileSystem::ListFolder), so that
// the order in which the run meets entries does not depend on where a file system puts a
// name that the run made.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "storage/FileSystem.h"
#include "storage/ViewContent.h"

namespace storage {

class DiskView final : public FileSystem {
  public:
    DiskView();
    ~DiskView() override;
    DiskView(const DiskView&) = delete;
    DiskView& operator=(const DiskView&) = delete;

    // Whether the run changed anything: an entry made, removed, renamed, or written.
    bool Changed() const { return changed_; }

    int LastError() const override { return lastError_; }
    void SetLastError(int error) override { lastError_ = error; }

    std::optional<platform::EntryInfo> GetEntryInfo(const std::u16string& path) override;
    Listing List(const std::u16string& folder, NameList& folders, NameList& files) override;
    bool DeleteFile(const std::u16string& path) override;
    bool MoveFile(const std::u16string& from, const std::u16string& to) override;
    bool ReplaceFile(const std::u16string& from, const std::u16string& to) override;
    bool CopyFileMode(const std::u16string& from, const std::u16string& to) override;
    bool CreateFolder(const std::u16string& path) override;
    bool RemoveFolder(const std::u16string& path) override;
    bool SyncFolder(const std::u16string& path) override;
    bool CanReadAndWrite(const std::u16string& path) override;
    bool CanWriteToFolder(const std::u16string& folder) override;
    std::optional<platform::FreeSpace> FreeRoom(const std::u16string& path) override;

    platform::Handle OpenFile(const std::u16string& path, const platform::OpenMode& mode) override;
    bool CloseFile(platform::Handle handle) override;
    bool ReadFile(platform::Handle handle, void* buffer, std::uint32_t count,
                  std::uint32_t& done) override;
    bool WriteFile(platform::Handle handle, const void* buffer, std::uint32_t count,
                   std::uint32_t& done) override;
    std::uint32_t SetFilePointer(platform::Handle handle, std::int32_t distance,
                                 platform::SeekOrigin origin) override;
    std::uint32_t GetFileSize(platform::Handle handle) override;
    bool SetEndOfFile(platform::Handle handle) override;
    bool FlushFile(platform::Handle handle) override;
    bool StartFlushFile(platform::Handle handle) override;
    bool CopyData(platform::Handle destination, platform::Handle source, std::uint64_t count,
                  std::uint64_t blockSize, std::uint64_t& done) override;

  private:
    struct Entry;
    struct Found;
    struct Open;

    // Where the entry the view shows at `path` stands: on the disk, in the overlay, or
    // nowhere (with why).
    Found Find(const std::u16string& path) const;
    // The entry at `path` as an overlay entry of its own, made from the disk's when needed.
    Entry Materialize(const std::u16string& path, const Found& found);
    // `key` and everything below it leave the overlay.
    void Forget(const std::u16string& key);
    // `entry` stands at `key` in place of whatever stood there, a change of the run's.
    void Place(const std::u16string& key, Entry entry);
    // Whether the run holds the entry at `path`, or (where the system says so) one below it.
    bool HeldByRun(const std::u16string& path, bool below) const;
    // Whether neither the run nor another program holds the entry, so that it may be
    // deleted or renamed; EBUSY (or the system's sharing error) when one does.
    bool NotHeld(const std::u16string& path, const Found& found);
    // Whether the entry may be deleted or renamed now: not held, and in a folder that may
    // be written.
    bool MayChange(const std::u16string& path, const Found& found);
    // Whether the entry may be deleted as a file: a file or a link, not read-only, and
    // free to change.
    bool MayDelete(const std::u16string& path, const Found& found, const platform::EntryInfo& info);
    // Whether nothing stands at `path` and an entry could be made there: in a folder, under
    // a name the system takes. Fails as the disk would: EEXIST, ENOENT, the system's error
    // for a path through a file, EILSEQ.
    bool FreeToMake(const std::u16string& path);
    bool FolderMayBeWritten(const std::u16string& folder);
    // Whether the room of the file system is known, asked of the disk the first time at
    // `near` or the nearest folder above it that stands on the disk.
    bool KnowsSpace(const std::u16string& near);
    // How many bytes of a write of `count` at `at` into `content` there is room for: all,
    // or those before the first block that cannot be had. Takes the blocks they need.
    std::uint64_t RoomFor(const Open& open, const ViewContent& content, std::uint64_t at,
                          std::uint64_t count);
    // Gives back the blocks of the file at `path`, which the run deletes or replaces.
    void GiveBackBlocksOf(const std::u16string& path, const Found& found);
    // Cuts or grows the content of an open file, counting the blocks it gives back.
    void Resize(Open& open, std::uint64_t size);
    // The content behind an open file, made the overlay's own for a change.
    ViewContent& ContentToChange(Open& open);
    // Opens the disk file behind an open file that the run has not changed, to read it.
    bool OpenReader(Open& open);
    bool Fail(int error);

    std::map<std::u16string, Entry> overlay_;  // by key (Key(path))
    std::map<platform::Handle, Open> open_;
    platform::Handle nextHandle_ = 1;
    WrittenBudget written_;
    int lastError_ = 0;  // set by a failure, cleared as each operation begins
    bool changed_ = false;
    bool spaceAsked_ = false;
    std::uint64_t blockSize_ = 0;  // 0: the disk could not tell the room it has
    std::uint64_t blocksLeft_ = 0;
};

}  // namespace storage
