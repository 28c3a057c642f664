#pragma once

#include <functional>

#include <QByteArray>

#include "receivers/listener/GuardedTcpServer.h"

// The discovery device's description server (HTTP): GET or HEAD of
// "/description.xml" gets the document, any other request 404; the
// connection closes after the answer ("Connection: close").
//
// Bounds: a request head must arrive within 5 s and 8 KiB, at most 16
// connections wait for theirs (GuardedTcpServer), at most 16 answers are
// being written at once, and each answering connection is closed after 5 s.
//
// Threads: a QObject of the beacon's thread; every method runs there.
namespace receivers {

class SsdpDescriptionServer : public GuardedTcpServer {
public:
    static constexpr qint64 kMaxRequestBytes = 8192;
    static constexpr int kMaxAnswering = 16;

    // `description`: the document, built on demand.
    explicit SsdpDescriptionServer(std::function<QByteArray()> description,
                                   QObject* parent = nullptr);

    int answering() const { return answering_; }

    // The answer to a request head (everything up to the blank line).
    static QByteArray answerFor(const QByteArray& request,
                                const std::function<QByteArray()>& description);

protected:
    Verdict examine(Candidate& candidate) override;
    void adopt(qintptr descriptor, const Candidate& candidate) override;

private:
    const std::function<QByteArray()> description_;
    int answering_ = 0;
};

}  // namespace receivers
