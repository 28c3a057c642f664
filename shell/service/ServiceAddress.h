#pragma once

class QString;
class QUrl;

namespace shell {

// Which addresses the program talks to for its account service, its web
// site and the pictures the service names: https with a host, or plain http
// only on a loopback host (127.0.0.0/8, ::1, "localhost"), which serves
// local test and stand-in services and never leaves the machine. User
// information in the address is refused (it would travel in the clear or be
// logged). Pure functions, any thread.

// "localhost" (any letter case, with or without a final dot), or an IPv4
// address in 127.0.0.0/8, or ::1.
bool isLoopbackHost(const QString& host);

// An absolute, valid address by the rule above.
bool isAllowedServiceUrl(const QUrl& url);

}  // namespace shell
