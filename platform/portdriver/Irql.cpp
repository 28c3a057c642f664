/*
 * Keeps an interrupt level for each thread and reports broken level rules to one process-wide
 * handler, or prints and aborts when none is set. If a handler returns, execution goes on:
 * raiseIrql and lowerIrql still set the level they were given, and assertIrqlAtMost returns to its
 * caller.
 */
#include "platform/portdriver/Irql.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::portdriver {

namespace {

thread_local Irql threadIrql = Irql::Passive;
std::atomic<IrqlViolationHandler> violationHandler{nullptr};

const char* irqlName(Irql irql) {
    switch (irql) {
        case Irql::Passive:
            return "PASSIVE_LEVEL";
        case Irql::Apc:
            return "APC_LEVEL";
        case Irql::Dispatch:
            return "DISPATCH_LEVEL";
    }
    return "?";
}

}  // namespace

void reportIrqlViolation(const char* message) {
    // Loaded once, so the handler tested is the one called even if another thread replaces it
    // meanwhile.
    if (IrqlViolationHandler handler = violationHandler.load(); handler != nullptr) {
        handler(message);
        return;
    }
    std::fprintf(stderr, "IRQL rule broken: %s\n", message);
    std::abort();
}

void setIrqlViolationHandler(IrqlViolationHandler handler) {
    violationHandler.store(handler);
}

Irql currentIrql() {
    return threadIrql;
}

Irql raiseIrql(Irql newIrql) {
    const Irql old = threadIrql;
    // An equal level is allowed, which lets DISPATCH scopes nest.
    if (newIrql < old) {
        reportIrqlViolation("raise to a lower level");
    }
    threadIrql = newIrql;
    return old;
}

void lowerIrql(Irql oldIrql) {
    if (oldIrql > threadIrql) {
        reportIrqlViolation("lower to a higher level");
    }
    threadIrql = oldIrql;
}

void assertIrqlAtMost(Irql maximum, const char* what) {
    if (threadIrql > maximum) {
        char message[160];
        std::snprintf(message, sizeof message, "%s called at %s (at most %s allowed)", what,
                      irqlName(threadIrql), irqlName(maximum));
        reportIrqlViolation(message);
    }
}

}  // namespace platform::portdriver
