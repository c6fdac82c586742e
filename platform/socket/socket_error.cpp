/*
 * Keeps one error number per thread and translates errno values into Winsock codes before they are
 * stored. A failing socket call goes through recordErrno, which maps errno by table, and
 * lastSocketError later hands the result to the same thread. Codes that have no errno behind them
 * are stored directly with setLastSocketError.
 */
#include "platform/socket/socket_error.h"

#include <cerrno>

namespace fbz
{

namespace
{

// Nothing here resets this after a success, so it is meaningful only right after a failure.
thread_local int lastError = 0;

struct ErrnoCode {
    int errnoValue;
    int winsockCode;
};

// Scanned from the top, so order is free and the first match wins; EAGAIN may equal EWOULDBLOCK,
// and both give 10035.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},
    {EBADF, 10009},
    {EACCES, 10013},
    {EPERM, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EAGAIN, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    // A send on a connection the peer has reset; Winsock reports the reset.
    {EPIPE, 10054},
    {ENOBUFS, 10055},
    {ENOMEM, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
};

} // namespace

int winsockCodeFromErrno(int errnoValue)
{
    if (errnoValue == 0)
        return 0;
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.errnoValue == errnoValue)
            return entry.winsockCode;
    return errnoValue;
}

int lastSocketError()
{
    return lastError;
}

void setLastSocketError(int winsockCode)
{
    lastError = winsockCode;
}

// Call this before anything else that may overwrite errno, such as a close during clean-up.
void recordErrno()
{
    lastError = winsockCodeFromErrno(errno);
}

} // namespace fbz
