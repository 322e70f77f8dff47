/*
 * Hands out tokens that raise a shared count while they live. After two `begin` calls and the end
 * of one token, `alive()` is 1 while `reasons` still holds both texts.
 */
#pragma once

#include "TolmMac/Awake/SleepInhibitor.h"

#include <QStringList>

#include <memory>

namespace tolm {

// Counts the tokens alive and records their reasons.
class FakeSleepInhibitor final : public SleepInhibitor {
public:
    QStringList reasons;

    std::unique_ptr<Token> begin(const QString& reason) override {
        reasons.append(reason);
        return std::make_unique<CountedToken>(m_alive);
    }
    int alive() const { return *m_alive; }

private:
    class CountedToken final : public Token {
    public:
        explicit CountedToken(std::shared_ptr<int> alive)
            : m_alive(std::move(alive)) {
            ++*m_alive;
        }
        ~CountedToken() override { --*m_alive; }

    private:
        std::shared_ptr<int> m_alive;
    };

    // Shared with the tokens, so one that outlives the inhibitor still has a valid counter to
    // lower.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tolm
