/*
 * Turns an operating-system error number into the line that tells the user the cause of a failure,
 * and builds the line comparing the room a run needs with the room that is free. CauseMessage
 * picks the message number for an error, and CauseText loads that message's text, filling in the
 * raw number only for the catch-all message. Both texts come from the installed message source, so
 * a missing text throws.
 */
#include "basics/Cause.h"

#include <cerrno>

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"

namespace basics {

std::optional<unsigned> CauseMessage(int error) {
    switch (error) {
        case 0:
            return std::nullopt;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:  // a quota is a full disk to the user whose quota it is
#endif
        // ENOSPC, EDQUOT and EFBIG all give the same no-space message.
        case EFBIG:
            return msg::kCauseNoSpace;
        case EROFS:
            return msg::kCauseReadOnlyDisk;
        case EACCES:
        case EPERM:
            return msg::kCausePermission;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:  // a lock that another program holds
            return msg::kCauseHeld;
        case ENAMETOOLONG:
            return msg::kCauseTooLong;
        case EIO:
            return msg::kCauseInputOutput;
        case ENOENT:
            return msg::kCauseVanished;
        case EEXIST:
            return msg::kCauseExists;
        case EISDIR:
            return msg::kCauseFolderInPlace;
        case ENOTDIR:
            return msg::kCauseFileInPlace;
        case ELOOP:  // what opening a link without following it gives
            return msg::kCauseLink;
        // Any number not listed here gets kCauseOther, whose text shows the number itself.
        default:
            return msg::kCauseOther;
    }
}

std::u16string RoomNeededText(std::uint64_t needed, std::uint64_t free) {
    // Integer division makes a tenth 104857 bytes. For example, needed = free = 1,000,000 gives 10
    // tenths needed (rounded up, "1.0") but 9 tenths free (rounded down, "0.9").
    constexpr std::uint64_t kTenthOfMB = (std::uint64_t{1} << 20) / 10;
    const std::uint64_t neededTenths = (needed + kTenthOfMB - 1) / kTenthOfMB;
    const std::uint64_t freeTenths = free / kTenthOfMB;
    return FormatMessageText(msg::kRoomNeeded, neededTenths / 10, neededTenths % 10,
                             freeTenths / 10, freeTenths % 10);
}

std::u16string CauseText(int error) {
    const std::optional<unsigned> message = CauseMessage(error);
    if (!message) {
        return {};
    }
    // Only kCauseOther's text takes an argument, the error number; every other cause text is
    // loaded as it stands.
    if (*message == msg::kCauseOther) {
        return FormatMessageText(*message, error);
    }
    return LoadMessageText(*message);
}

}  // namespace basics
