#pragma once

#include <QString>

// The push server address the user typed, made ready for the publisher.
//
// Two hosted ingest services (the global contribution domain of a hosted
// live-video service, and the domain of a streaming site built on it)
// expect the application path "/app" and reject an address without one;
// such an address gets "/app" when its path is empty or "/". Every other
// address is only trimmed. Pure functions; any thread.
namespace preview {

// True for an "rtmp" or "rtmps" address whose host is one of the two
// domains or a subdomain of one.
bool isAmazonIvsCompatibleEndpoint(const QString& serverUrl);

// The trimmed address, with "/app" as its path where the rule above asks
// for it; `completed` (when not null) tells whether that happened.
QString normalizeStreamServerUrl(const QString& serverUrl, bool* completed);

// How the address's path is written, for the push log line: "emptyPath"
// (none or "/"), "appRoot" ("/app", one trailing "/" ignored) or
// "embeddedPath".
QString endpointPathMode(const QString& serverUrl);

}  // namespace preview
