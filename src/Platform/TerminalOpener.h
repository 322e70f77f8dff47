#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tolm {

// Opens an executable script in a new terminal window and brings that window to the front.
class TerminalOpener {
public:
    // Told once whether the terminal could be asked to run the script: nothing on success, else a sentence.
    using Completion = std::function<void(const std::optional<QString>& error)>;

    virtual ~TerminalOpener() = default;

    // Returns without waiting for the terminal; `completion` may run later, on any thread.
    virtual void open(const QString& scriptPath, Completion completion) = 0;
};

} // namespace tolm
