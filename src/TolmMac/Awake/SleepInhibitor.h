#pragma once

#include <QString>

#include <memory>

namespace tolm {

// Keeps the system from idle sleep while the returned token lives.
class SleepInhibitor {
public:
    class Token {
    public:
        virtual ~Token() = default;
    };

    virtual ~SleepInhibitor() = default;
    // Never fails: when the system refuses, the token holds nothing.
    virtual std::unique_ptr<Token> begin(const QString& reason) = 0;
};

} // namespace tolm
