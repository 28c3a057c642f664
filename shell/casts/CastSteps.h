#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

// An ordered list of named steps that several modules contribute to one
// path of the cast receivers (the cast-state reset after every session, the
// one-time start, the stop while quitting): each source adds its own step
// under its own name, and the path runs them all, in the order added, and
// logs each by name. A name is added once; adding it again replaces the
// step in place (a module re-wired keeps its position). A step added while
// the path runs runs in that same pass.
//
// Threads: GUI thread only.
class CastSteps {
public:
    explicit CastSteps(QString pathName) : pathName_(std::move(pathName)) {}

    void add(const QString& name, std::function<void()> step);
    // Runs every step once, in order.
    void runAll();

    QStringList names() const;
    // How often the step ran; 0 for an unknown name.
    int runs(const QString& name) const;

private:
    struct Step {
        QString name;
        std::function<void()> run;
        int runs = 0;
    };
    QString pathName_;
    std::vector<Step> steps_;
};
