#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

// What `task` threw, waited for here; "" when it ended well. QCoro::waitFor passes no exception on:
// it would wait for ever for a task that throws.
inline QString whatTaskThrew(QCoro::Task<> task)
{
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<QString> {
        try {
            co_await running;
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    }(std::move(task)));
}
