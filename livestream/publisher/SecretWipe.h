#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The one way this program drops a copy of a secret (stream keys, server
// addresses joined with a key): every character or byte the holder owns is
// overwritten with zero, then the value is emptied. The writes are not
// optimised away (OPENSSL_cleanse).
//
// Qt strings are implicitly shared: a buffer that other holders still share
// is not overwritten (each of them wipes its own copy when it drops it); the
// holder's reference is only released. A buffer held alone is wiped through
// its whole capacity, so text left behind by earlier shorter values goes too.
//
// Threads: plain functions; the caller owns the value.
namespace livestream {

void wipeString(QString& text);
void wipeString(std::string& text);
void wipeBytes(QByteArray& bytes);
void wipeBytes(std::vector<std::uint8_t>& bytes);
// Zero-fills a C string in place (up to its terminator); null does nothing.
void wipeCString(char* text);

// Holds a secret std::string and wipes it when it goes out of scope.
class WipedString {
public:
    WipedString() = default;
    explicit WipedString(std::string value) : value_(std::move(value)) {}
    ~WipedString() { wipeString(value_); }
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;

    std::string& value() { return value_; }
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

}  // namespace livestream
