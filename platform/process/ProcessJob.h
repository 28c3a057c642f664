#pragma once

#include <vector>

namespace platform {

class Process;

// A kill-on-close group: every process assigned to it is killed (SIGKILL)
// when the job is destroyed or closed, unless it has ended already. Together
// with SpawnOptions::dieWithParent this gives a child the lifetime of its
// owner: the job covers an orderly close, the death signal every other end.
// Threads: one thread at a time.
class ProcessJob {
public:
    ProcessJob() = default;
    ~ProcessJob();
    ProcessJob(const ProcessJob&) = delete;
    ProcessJob& operator=(const ProcessJob&) = delete;
    ProcessJob(ProcessJob&& other) noexcept;
    ProcessJob& operator=(ProcessJob&& other) noexcept;

    // Adds the process (a duplicate of its handle is kept). False when the
    // handle is not valid.
    bool assign(const Process& process);
    // Kills every assigned process that still runs and empties the job.
    void close();
    bool empty() const { return pidfds_.empty(); }

private:
    std::vector<int> pidfds_;
};

}  // namespace platform
