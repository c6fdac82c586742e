#pragma once

// The HTTP side of fbzmaster on libmicrohttpd: a pool of threads each with its own epoll
// loop, limits on connections (ConnectionAdmission), on the memory of a request (a
// request line and headers beyond it get 414 or 431) and on idle time, plus the watchdog
// that cuts slow senders. Every reply closes its connection: the game makes one request
// per connection and reads some replies until the connection ends.

#include "master/connection_admission.h"
#include "master/connection_watchdog.h"
#include "master/master_options.h"
#include "master/master_service.h"
#include "master/refusal_lines.h"

#include <memory>
#include <string>

struct MHD_Daemon;

namespace fbz
{

class MasterHttpServer
{
  public:
    MasterHttpServer(MasterService& service, const MasterOptions& options);
    ~MasterHttpServer();
    MasterHttpServer(const MasterHttpServer&) = delete;
    MasterHttpServer& operator=(const MasterHttpServer&) = delete;

    // Listens and serves on the library's threads; false with the reason in `error`.
    bool start(std::string& error);
    // Closes the listener and every connection; returns when no request runs any more.
    void stop();

    MasterService& service() { return service_; }
    const MasterOptions& options() const { return options_; }
    ConnectionWatchdog& watchdog() { return watchdog_; }
    ConnectionAdmission& admission() { return admission_; }
    // The HTTP library's messages, to standard error, limited like the refusal lines.
    RefusalLines& libraryLines() { return libraryLines_; }
    const AdmissionLimits& admissionLimits() const { return admissionLimits_; }

  private:
    MasterService& service_;
    const MasterOptions options_;
    const AdmissionLimits admissionLimits_;
    ConnectionAdmission admission_;
    RefusalLines libraryLines_;
    ConnectionWatchdog watchdog_;
    MHD_Daemon* daemon_ = nullptr;
};

} // namespace fbz
