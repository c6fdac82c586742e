/*
 * Turns Winsock codes into readable messages for logs. socketErrorText settles which code is
 * meant, falling back to the thread's stored one, then has winsockErrorText find the wording in a
 * sorted table and puts prefix, wording and number together.
 */
#include "platform/socket/socket_error_text.h"

#include "platform/socket/socket_error.h"

#include <algorithm>
#include <iterator>

namespace fbz
{

// Rows must stay in ascending code order, or the binary search misses entries. The size is fixed
// here and in the header, so a new row changes both; a size too large would leave zero-filled rows
// at the end and break the order.
const WinsockError WinsockErrorTable[50] = {
    {0, "No error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open sockets"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Net connection reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references, can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network system is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "WSAStartup not yet called"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11004, "No host data of that type was found"},
};

// The result is never null and points to a string literal, so the caller does not free it.
const char* winsockErrorText(int code)
{
    const WinsockError* first = std::begin(WinsockErrorTable);
    const WinsockError* last = std::end(WinsockErrorTable);
    const WinsockError* found =
        std::lower_bound(first, last, code,
                         [](const WinsockError& entry, int wanted) { return entry.code < wanted; });
    // The search yields the first row not below the code: 10012 lands on 10013 and fails the
    // comparison, while 12000 gives the end, which must be ruled out before it is dereferenced.
    return found != last && found->code == code ? found->text : "unknown error";
}

std::string socketErrorText(std::string_view prefix, int code)
{
    // With no stored error either, the code stays 0 and the text reads "No error (0)".
    if (code == 0)
        code = lastSocketError();
    std::string text(prefix);
    text += ": ";
    text += winsockErrorText(code);
    text += " (";
    // The number is kept even for an unknown code, so an unmapped errno of 2 still shows as
    // "unknown error (2)".
    text += std::to_string(code);
    text += ")";
    return text;
}

} // namespace fbz
