/*
 * Gives client and server one shared definition of a small counting interface and of the
 * identifiers that select its class and interface.
 */
#pragma once

#include "platform/com/Unknown.h"

// The interface the activation tests' server library implements.
namespace comtest {

inline constexpr platform::com::Guid kClsidCounter = platform::com::makeGuid(
    0x5A1E0C01, 0x1234, 0x4321, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
inline constexpr platform::com::Guid kIidCounter = platform::com::makeGuid(
    0x5A1E0C02, 0x1234, 0x4321, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);

class ICounter : public platform::com::IUnknown {
public:
    virtual int next() = 0;

protected:
    // Protected, so a client gives an object up through release(), not delete.
    ~ICounter() = default;
};

}  // namespace comtest
