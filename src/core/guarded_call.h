#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace GuardedCallDetail {

template <typename T> struct TaskValue
{
    static constexpr bool isTask = false;
};
template <typename T> struct TaskValue<QCoro::Task<T>>
{
    static constexpr bool isTask = true;
    using type = T;
};

} // namespace GuardedCallDetail

// A call a controller makes for its screen (a request to the account service, a read on a worker):
// while it is out, the screen may close and take the controller with it. The continuation of such a
// call must not run then, and one forgotten check after one await is enough for it to run on freed
// memory. GuardedCall does the check once for every call:
//
//     QCoro::Task<> sending = GuardedCall::run(
//         this, &PasswordController::setLoading,
//         [this, contact] { return m_repository.forgotPassword(std::nullopt, contact, std::nullopt); },
//         [this](const QJsonObject &answer) { ... },
//         AccountCall::showFailure);
//     co_await sending;
//
// It sets the owner's loading flag, starts the call, and awaits it. When the call answers and the
// owner lives, `done` takes the answer; when the call or `done` throws a std::exception and the owner
// lives, `failed` takes the error. Then, if the owner still lives, the flag goes off. Once the owner
// is gone, nothing of it runs any more: not `done`, not `failed`, not the flag.
//
// - `loading` is a member function of the owner taking a bool (or any callable taking the owner and
//   a bool), or nullptr for a call without a flag. `done` may set the flag off itself, where the
//   screen must see it off before a step that follows (a page change): setting it off again does
//   nothing.
// - `call` answers the call's task; it runs inside the guard, so what it throws reaches `failed`.
//   What the task reads after it first waits must live in the closure (captured by value), not in
//   temporaries of the call's own statement.
// - `done` and `failed` answer nothing, or a QCoro::Task<> that is awaited before the flag goes off.
//   Such a task must still check the owner after each await of its own (waitOnClock with the owner
//   as context answers false once it is gone, and a nested GuardedCall checks for itself).
//
// The callables are taken by value into the coroutine's frame and live until it ends, so the tasks
// they answer may be coroutine lambdas with captures. The caller names the returned task before it
// awaits it (g++ 12 destroys the temporaries of a co_await expression twice), and touches the owner
// after that await only through a check of its own.
class GuardedCall
{
public:
    GuardedCall() = delete;

    template <typename Owner, typename Loading, typename Call, typename Done, typename Failed>
    static QCoro::Task<> run(Owner *owner, Loading loading, Call call, Done done, Failed failed)
    {
        QPointer<QObject> alive(owner);
        setLoading(owner, loading, true);
        std::exception_ptr error;
        try {
            QCoro::Task<> continuing = answerDone<void>(call, alive, done);
            co_await continuing;
        } catch (const std::exception &) {
            error = std::current_exception();
        }
        if (!alive)
            co_return;
        if (error) {
            QCoro::Task<> reporting = report<void>(error, failed);
            co_await reporting;
        }
        if (alive)
            setLoading(owner, loading, false);
    }

    // The same for a call whose caller needs an answer: `done` and `failed` answer an R (or a
    // QCoro::Task<R>). When the owner is gone before `done` ran, the task answers `gone`: a value,
    // or a callable taking the call's answer (nothing for a QCoro::Task<>), which must not touch the
    // owner; when it is gone before `failed` ran, R().
    template <typename R, typename Owner, typename Loading, typename Call, typename Done, typename Failed,
              typename Gone>
    static QCoro::Task<R> value(Owner *owner, Loading loading, Call call, Done done, Failed failed, Gone gone)
    {
        QPointer<QObject> alive(owner);
        setLoading(owner, loading, true);
        std::exception_ptr error;
        std::optional<R> answer;
        try {
            QCoro::Task<std::optional<R>> continuing = answerDone<R>(call, alive, done, gone);
            answer = co_await continuing;
        } catch (const std::exception &) {
            error = std::current_exception();
        }
        if (error) {
            if (!alive)
                co_return R();
            QCoro::Task<std::optional<R>> reporting = report<R>(error, failed);
            answer = co_await reporting;
        }
        if (alive)
            setLoading(owner, loading, false);
        co_return std::move(*answer);
    }

    // A `failed` that hands the error on to whoever awaits the guarded call, the flag left as it is:
    // for a call whose failures are its caller's business.
    template <typename R = void> static R passOn(const std::exception &) { throw; }

private:
    template <typename Owner, typename Loading>
    static void setLoading(Owner *owner, Loading &loading, bool on)
    {
        if constexpr (!std::is_null_pointer_v<Loading>)
            std::invoke(loading, owner, on);
    }

    // What a step answers to run() (nothing) and to value() (the answer, held).
    template <typename R> using Held = std::conditional_t<std::is_void_v<R>, void, std::optional<R>>;

    // Runs `step` (`done` or `failed`) with `arguments` and answers what it answers, awaited if it
    // is a task.
    template <typename R, typename Step, typename... Arguments>
    static QCoro::Task<Held<R>> finish(Step &step, Arguments &&...arguments)
    {
        using Answer = std::invoke_result_t<Step &, Arguments...>;
        if constexpr (GuardedCallDetail::TaskValue<Answer>::isTask) {
            Answer stepping = std::invoke(step, std::forward<Arguments>(arguments)...);
            if constexpr (std::is_void_v<R>) {
                co_await stepping;
            } else {
                R answer = co_await stepping;
                co_return std::optional<R>(std::move(answer));
            }
        } else if constexpr (std::is_void_v<R>) {
            std::invoke(step, std::forward<Arguments>(arguments)...);
            co_return;
        } else {
            co_return std::optional<R>(std::invoke(step, std::forward<Arguments>(arguments)...));
        }
    }

    // Awaits the call, then runs `done` while the owner lives; value() answers `gone` once the
    // owner is gone.
    template <typename R, typename Call, typename Done, typename... Gone>
    static QCoro::Task<Held<R>> answerDone(Call &call, const QPointer<QObject> &alive, Done &done,
                                           Gone &...gone)
    {
        using CallTask = std::invoke_result_t<Call &>;
        CallTask calling = std::invoke(call);
        if constexpr (std::is_void_v<typename GuardedCallDetail::TaskValue<CallTask>::type>) {
            co_await calling;
            if (!alive) {
                if constexpr (std::is_void_v<R>)
                    co_return;
                else
                    co_return goneValue<R>(gone...);
            }
            QCoro::Task<Held<R>> continuing = finish<R>(done);
            co_return co_await continuing;
        } else {
            typename GuardedCallDetail::TaskValue<CallTask>::type answer = co_await calling;
            if (!alive) {
                if constexpr (std::is_void_v<R>)
                    co_return;
                else
                    co_return goneValue<R>(gone..., answer);
            }
            QCoro::Task<Held<R>> continuing = finish<R>(done, std::move(answer));
            co_return co_await continuing;
        }
    }

    template <typename R, typename Gone, typename... Answer>
    static std::optional<R> goneValue(Gone &gone, Answer &...answer)
    {
        if constexpr (std::is_invocable_r_v<R, Gone &, Answer &...>)
            return std::invoke(gone, answer...);
        else
            return R(gone);
    }

    // Hands the error to `failed` and answers what it answers. A task `failed` answers starts in
    // the handler and is awaited after it (no await in a handler); the error it reads lives on in
    // `error`.
    template <typename R, typename Failed>
    static QCoro::Task<Held<R>> report(const std::exception_ptr &error, Failed &failed)
    {
        using Answer = std::invoke_result_t<Failed &, const std::exception &>;
        std::optional<QCoro::Task<Held<R>>> reporting;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reporting.emplace(finish<R>(failed, e));
        }
        static_assert(std::is_void_v<R> || GuardedCallDetail::TaskValue<Answer>::isTask ||
                      std::is_convertible_v<Answer, R>);
        co_return co_await *reporting;
    }
};
