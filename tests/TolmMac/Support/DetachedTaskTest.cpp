/*
 * Tests for starting a coroutine whose outcome nobody awaits, bound to an owner object. The
 * fixture installs a Qt message handler that gathers warnings in a list. Each test with an owner
 * holds the work at a gate, opens it, and then compares the list and what the finishing callback
 * did. A failure is logged even when the owner is gone, but the callback runs only while the owner
 * lives.
 */
#include "TolmMac/Support/DetachedTask.h"

#include "TolmCore/Error.h"
#include "testsupport/Gate.h"

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace tolm {
namespace {

using testing::Gate;

// A Qt message handler is a plain function without a context argument, so it finds the current
// test's list through this pointer. While it is null, messages are dropped.
QStringList* capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && capturedWarnings) {
        capturedWarnings->append(message);
    }
}

// Keeps what the work logs for the length of one test.
class DetachedTaskTest : public ::testing::Test {
protected:
    DetachedTaskTest() {
        capturedWarnings = &warnings;
        m_previous = qInstallMessageHandler(captureWarning);
    }
    ~DetachedTaskTest() override {
        // Put the old handler back before clearing the pointer and before the list dies, so no
        // warning reaches a destroyed list.
        qInstallMessageHandler(m_previous);
        capturedWarnings = nullptr;
    }

    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

// The exception pointer is a by-value parameter, so the coroutine frame keeps it while the gate is
// closed. Null means success.
QCoro::Task<> waitThenThrow(Gate& gate, std::exception_ptr failure) {
    co_await gate.wait();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

struct FailureRow {
    const char* name;
    std::function<std::exception_ptr()> failure;
    QString logged; // empty: nothing is logged
};

TEST_F(DetachedTaskTest, AFailureIsLoggedWithItsSentenceAndACancellationIsNot) {
    // The int has no message to quote, so its sentence is fixed. The finishing callback runs for
    // each row, the cancellation included.
    const FailureRow rows[] = {
        {"error", [] { return std::make_exception_ptr(Error(QStringLiteral("The service is down."))); },
         QStringLiteral("work nobody awaits failed: The service is down.")},
        {"standard exception", [] { return std::make_exception_ptr(std::runtime_error("bad state")); },
         QStringLiteral("work nobody awaits failed: bad state")},
        {"anything else", [] { return std::make_exception_ptr(42); },
         QStringLiteral("work nobody awaits failed with an unknown failure")},
        {"cancellation", [] { return std::make_exception_ptr(Cancelled()); }, QString()},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        warnings.clear();
        QObject owner;
        Gate gate;
        bool finished = false;
        runDetached(
            &owner, [&] { return waitThenThrow(gate, row.failure()); }, [&] { finished = true; });
        EXPECT_TRUE(warnings.isEmpty());
        gate.open();
        EXPECT_EQ(warnings, row.logged.isEmpty() ? QStringList() : QStringList{row.logged});
        EXPECT_TRUE(finished);
    }
}

TEST_F(DetachedTaskTest, AnOwnerDestroyedBeforeTheWorkResumesIsNotTouched) {
    auto owner = std::make_unique<QObject>();
    QObject* ownerSeen = nullptr;
    Gate gate;
    runDetached(
        owner.get(),
        [&] { return waitThenThrow(gate, std::make_exception_ptr(Error(QStringLiteral("Lost.")))); },
        [&, raw = owner.get()] {
            raw->setObjectName(QStringLiteral("touched"));
            ownerSeen = raw;
        });
    // From here on the raw pointer in the callback dangles, so the callback must be skipped, while
    // the failure still has to be logged.
    owner.reset();
    gate.open();
    EXPECT_EQ(ownerSeen, nullptr);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("work nobody awaits failed: Lost.")});
}

TEST_F(DetachedTaskTest, WorkWithoutAnOwnerNeverStarts) {
    bool started = false;
    // The flag is set by the coroutine's first statement, so merely calling the lambda would
    // already set it.
    runDetached(nullptr, [&]() -> QCoro::Task<> {
        started = true;
        co_return;
    });
    EXPECT_FALSE(started);
}

TEST_F(DetachedTaskTest, WorkThatSucceedsLogsNothingAndFinishesWhileItsOwnerLives) {
    QObject owner;
    Gate gate;
    bool finished = false;
    runDetached(
        &owner, [&] { return waitThenThrow(gate, nullptr); }, [&] { finished = true; });
    EXPECT_FALSE(finished);
    gate.open();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
} // namespace tolm
