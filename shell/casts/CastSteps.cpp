/*
 * Keeps named steps in the order first added and runs them in that order, counting the runs of
 * each.
 */
#include "shell/casts/CastSteps.h"

#include <QDebug>

void CastSteps::add(const QString& name, std::function<void()> step) {
    for (Step& existing : steps_) {
        if (existing.name == name) {
            // Only the function is replaced; the position and run count stay.
            existing.run = std::move(step);
            return;
        }
    }
    steps_.push_back(Step{name, std::move(step), 0});
}

void CastSteps::runAll() {
    // By index: a step that adds a step must not invalidate the walk.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        qInfo().noquote() << "[shell/casts]" << pathName_ << "step" << steps_[i].name;
        ++steps_[i].runs;
        // Copied because the step may call add(), which can reallocate the vector or replace this
        // very function while it is executing.
        const std::function<void()> run = steps_[i].run;
        if (run) {
            run();
        }
    }
}

QStringList CastSteps::names() const {
    QStringList result;
    for (const Step& step : steps_) {
        result.append(step.name);
    }
    return result;
}

int CastSteps::runs(const QString& name) const {
    for (const Step& step : steps_) {
        if (step.name == name) {
            return step.runs;
        }
    }
    return 0;
}
