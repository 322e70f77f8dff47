/*
 * Turns each request to the chat service into a record that the test finds in a list and answers
 * by hand. A service method copies its arguments into the record, appends it to the list for its
 * kind and suspends on it. The test then calls resolve or fail on that record, which stores the
 * outcome and resumes the suspended method before returning. List and coroutine share the record
 * through a shared_ptr, so neither depends on the other to keep it alive.
 */
#pragma once

#include "TolmCore/Error.h"
#include "TolmMac/Chat/TolmChatServing.h"

#include <QStringList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tolm::testing {

// One call into the fake service, left waiting until the test completes it. Completing it resumes the
// caller at once, on the test's own stack.
template <typename T> class PendingCall {
public:
    // Only recorded: a stop request does not complete the call. The test sees it through
    // cancelled() and still has to end the call itself.
    std::stop_token cancellation;

    bool finished() const { return m_finished; }
    bool cancelled() const { return cancellation.stop_requested(); }

    // The value has to be in place before finish(), because the waiting coroutine reads it while
    // finish() is still running.
    void resolve(T value) {
        m_value = std::move(value);
        finish();
    }
    template <typename E> void fail(E error) {
        // An exception_ptr is stored as it is. Wrapped once more, it would be rethrown as an
        // exception_ptr object, and a catch for the real error type would not match it.
        if constexpr (std::is_same_v<E, std::exception_ptr>) {
            m_error = std::move(error);
        } else {
            m_error = std::make_exception_ptr(std::move(error));
        }
        finish();
    }

    // Keeps its own shared_ptr, so the record stays valid while a coroutine is suspended on it.
    // There is room for one waiter: a second await_suspend would replace the first handle, and the
    // first coroutine would not be resumed.
    struct Awaiter {
        std::shared_ptr<PendingCall> call;
        bool await_ready() const noexcept { return call->m_finished; }
        void await_suspend(std::coroutine_handle<> waiter) { call->m_waiter = waiter; }
        // The error is checked first because m_value is empty after a failure. The value is moved
        // out, so a record can hand over its result once.
        T await_resume() {
            if (call->m_error) {
                std::rethrow_exception(call->m_error);
            }
            return std::move(*call->m_value);
        }
    };

private:
    void finish() {
        // Set before resuming, so that code running inside resume() already sees the call as
        // finished. The handle is cleared in the same step as it is read, which keeps a nested
        // completion from resuming the coroutine twice. No member is used after resume(), since
        // the resumed coroutine may drop its hold on this record.
        m_finished = true;
        if (auto waiter = std::exchange(m_waiter, {})) {
            waiter.resume();
        }
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
    bool m_finished = false;
};

// The result of a call that returns nothing; PendingCall needs a real type because std::optional
// cannot hold void.
struct Done {};

struct ThreadsCall : PendingCall<TolmChatPage> {
    std::optional<QString> cursor;
};
struct SearchCall : PendingCall<TolmChatPage> {
    QString query;
    std::optional<QString> cursor;
};
struct MessagesCall : PendingCall<QList<TolmChatMessage>> {
    QString thread;
    std::optional<qint64> before;
};
struct ActivityCall : PendingCall<TolmComputerTaskSnapshot> {
    TolmComputerTaskReference reference;
};
// Stays open while the test delivers any number of events through the stored callback;
// finishReply() then lets send() return.
struct SendCall : PendingCall<Done> {
    QString thread;
    TolmChatSend body;
    TolmChatServing::Receive receive;

    // Hands one event to the store as the client would, waiting for the callback.
    void deliver(TolmChatEvent event) const {
        // A QCoro task starts running when it is created, so a callback that has nothing to wait
        // for is ready on return. The assertion holds the callback to that: one that suspends
        // would still be working on this event when the next is delivered.
        auto task = receive(std::move(event));
        Q_ASSERT(task.isReady());
    }
    void finishReply() { resolve(Done{}); }
};

// The service as the test scripts it: every call is recorded and waits for the test.
class FakeChatServing : public TolmChatServing {
public:
    // The fake only appends to these lists, so unless the test removes entries, index 0 is the
    // first call of its kind and finished calls stay available for checks.
    QList<std::shared_ptr<ThreadsCall>> threadCalls;
    QList<std::shared_ptr<SearchCall>> searchCalls;
    QList<std::shared_ptr<MessagesCall>> messageCalls;
    QList<std::shared_ptr<ActivityCall>> activityCalls;
    QList<std::shared_ptr<SendCall>> sendCalls;

    // Ends every call the test left waiting as a cancellation, so that no caller stays suspended for good
    // (a suspended caller also keeps this fake alive through the client it holds).
    void cancelWaiting() {
        cancelAll(threadCalls);
        cancelAll(searchCalls);
        cancelAll(messageCalls);
        cancelAll(activityCalls);
        cancelAll(sendCalls);
    }

    // The body runs up to its co_await during the call itself, so the record is already in
    // threadCalls when the caller gets the task. The other service methods work the same way.
    QCoro::Task<TolmChatPage> threads(std::optional<QString> cursor, std::stop_token cancellation) override {
        auto call = std::make_shared<ThreadsCall>();
        call->cursor = std::move(cursor);
        call->cancellation = std::move(cancellation);
        threadCalls.append(call);
        // A named local lives in the coroutine frame, which makes the frame a second owner of the
        // record beside the list.
        PendingCall<TolmChatPage>::Awaiter answered{call};
        co_return co_await answered;
    }

    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor,
                                            std::stop_token cancellation) override {
        auto call = std::make_shared<SearchCall>();
        call->query = std::move(query);
        call->cursor = std::move(cursor);
        call->cancellation = std::move(cancellation);
        searchCalls.append(call);
        PendingCall<TolmChatPage>::Awaiter answered{call};
        co_return co_await answered;
    }

    QCoro::Task<QList<TolmChatMessage>> messages(QString thread, std::optional<qint64> before,
                                                 std::stop_token cancellation) override {
        auto call = std::make_shared<MessagesCall>();
        call->thread = std::move(thread);
        call->before = before;
        call->cancellation = std::move(cancellation);
        messageCalls.append(call);
        PendingCall<QList<TolmChatMessage>>::Awaiter answered{call};
        co_return co_await answered;
    }

    QCoro::Task<TolmComputerTaskSnapshot> taskActivity(TolmComputerTaskReference reference,
                                                       std::stop_token cancellation) override {
        auto call = std::make_shared<ActivityCall>();
        call->reference = std::move(reference);
        call->cancellation = std::move(cancellation);
        activityCalls.append(call);
        PendingCall<TolmComputerTaskSnapshot>::Awaiter answered{call};
        co_return co_await answered;
    }

    QCoro::Task<> send(QString thread, TolmChatSend body, Receive receive,
                       std::stop_token cancellation) override {
        auto call = std::make_shared<SendCall>();
        call->thread = std::move(thread);
        call->body = std::move(body);
        call->receive = std::move(receive);
        call->cancellation = std::move(cancellation);
        sendCalls.append(call);
        PendingCall<Done>::Awaiter answered{call};
        // Done carries no data, so it is dropped; a failure set by the test is still thrown from
        // here.
        co_await answered;
    }

private:
    template <typename Call> static void cancelAll(const QList<std::shared_ptr<Call>>& calls) {
        for (const auto& call : calls) {
            // Completed records remain in the lists and are passed over, so only callers that are
            // still suspended receive Cancelled.
            if (!call->finished()) {
                call->fail(Cancelled());
            }
        }
    }
};

} // namespace tolm::testing
