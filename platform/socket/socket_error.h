#pragma once

namespace fbz
{

// Winsock error codes used by name in our code; the rest of the table lives with
// socketErrorText.
constexpr int kSockInterrupted = 10004;
constexpr int kSockTooManySockets = 10024;
constexpr int kSockWouldBlock = 10035;
constexpr int kSockInProgress = 10036;
constexpr int kSockAddressInUse = 10048;
constexpr int kSockConnectionReset = 10054;
constexpr int kSockNotConnected = 10057;
constexpr int kSockTimedOut = 10060;
constexpr int kSockConnectionRefused = 10061;
constexpr int kSockHostUnreachable = 10065;
constexpr int kSockHostNotFound = 11001;
constexpr int kSockNoHostData = 11004;

// The Winsock code of the same meaning as an errno value; an errno without a counterpart is
// returned unchanged (socketErrorText then calls it "unknown error").
int winsockCodeFromErrno(int errnoValue);

// The calling thread's last socket error as a Winsock code, set by every failing call of the
// socket layer (the counterpart of WSAGetLastError).
int lastSocketError();
void setLastSocketError(int winsockCode);
// Records errno, mapped, as the last socket error.
void recordErrno();

} // namespace fbz
