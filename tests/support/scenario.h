// The one runner of the scenario tests, which run the program (WinMain or a
// modal dialog) on the headless display and act as its user between its
// waits. A scenario is a list of steps, run one each time the program waits
// with nothing queued; the steps are any lambdas, and may capture the test's
// locals by reference, as the run is over before the test goes on. After
// the last step the scenario's end runs at each wait until the program has
// ended.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/display/headless.h"

namespace testing_support {

using ScenarioStep = std::function<void()>;

// When the steps run and what follows them.
struct ScenarioRules {
    // A step (and the end) waits until the scripted user's earlier actions
    // are all delivered.
    bool afterScript = true;
    // And until this holds (a dialog is up); none: at once.
    std::function<bool()> ready;
    // What each wait after the last step does (closes the program).
    std::function<void()> end;
    // What follows each step and each end (brings the loop round).
    std::function<void()> afterEach;
};

class Scenario {
public:
    Scenario(std::vector<ScenarioStep> list, ScenarioRules when)
        : steps(std::move(list)), rules(std::move(when)), outer(current) {
        current = this;
        platform::headless::SetIdleStep([this] { OnWait(); });
    }
    // A scenario run inside another's step hands the waits back to it.
    ~Scenario() {
        current = outer;
        if (outer != nullptr) platform::headless::SetIdleStep([resumed = outer] { resumed->OnWait(); });
        else platform::headless::SetIdleStep(nullptr);
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // Called by a step: the same step runs again at the next wait, as when
    // it waits for a window to show.
    static void Again() {
        if (current != nullptr) current->again = true;
    }

    // Called by a step: these steps run from the next wait on, in place of
    // the rest (a forked copy of the program takes another path).
    static void Continue(std::vector<ScenarioStep> list) {
        if (current == nullptr) return;
        current->steps = std::move(list);
        current->next = 0;
    }

private:
    void OnWait() {
        if (rules.afterScript && !platform::headless::ScriptDone()) return;
        if (rules.ready && !rules.ready()) return;
        if (next < steps.size()) {
            size_t step = next++;
            again = false;
            ScenarioStep run = steps[step];  // Continue may replace the list
            run();
            if (again) next = step;
        } else if (rules.end) {
            rules.end();
        }
        if (rules.afterEach) rules.afterEach();
    }

    std::vector<ScenarioStep> steps;
    ScenarioRules rules;
    Scenario* outer;
    size_t next = 0;
    bool again = false;
    static inline Scenario* current = nullptr;
};

}  // namespace testing_support
