#pragma once

#include <cstdint>

// Interrupt request levels, tracked per thread. Code that runs where the
// kernel would run it at a raised level (timer callbacks, under spin locks)
// runs here with the thread's level raised, and the rules of the kernel are
// checked by assertions: waiting, sleeping and paged memory only at PASSIVE,
// spin locks at DISPATCH or below. A broken rule calls the violation handler,
// which by default prints the rule and aborts the process.
namespace platform::portdriver {

enum class Irql : std::uint8_t {
    Passive = 0,
    Apc = 1,
    Dispatch = 2,
};

Irql currentIrql();
// Raises the thread's level; returns the previous one. Lowering through
// raise or raising through lower is a violation.
Irql raiseIrql(Irql newIrql);
void lowerIrql(Irql oldIrql);

// Checks that the current level is at most `maximum`; `what` names the call.
void assertIrqlAtMost(Irql maximum, const char* what);

// Test seam: replaces the violation handler (nullptr restores the default).
using IrqlViolationHandler = void (*)(const char* message);
void setIrqlViolationHandler(IrqlViolationHandler handler);
void reportIrqlViolation(const char* message);

// Raises to DISPATCH for the scope (what a DPC or a spin lock does).
class ScopedDispatchLevel {
public:
    ScopedDispatchLevel() : old_(raiseIrql(Irql::Dispatch)) {}
    ~ScopedDispatchLevel() { lowerIrql(old_); }
    ScopedDispatchLevel(const ScopedDispatchLevel&) = delete;
    ScopedDispatchLevel& operator=(const ScopedDispatchLevel&) = delete;

private:
    Irql old_;
};

}  // namespace platform::portdriver
