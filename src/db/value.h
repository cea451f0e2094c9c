#pragma once

#include <QString>
#include <optional>
#include <utility>

// One column of a value set: absent (the write leaves the column alone) or present with a value.
// For nullable columns T is std::optional<U>, so that a present null stores SQL NULL.
template <class T> class Value
{
public:
    Value() = default;
    Value(T value) : m_present(true), m_value(std::move(value)) {}
    template <class U>
    requires std::is_constructible_v<T, U &&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, Value>)Value(U &&value)
        : m_present(true), m_value(std::forward<U>(value))
    {
    }

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    const T &value() const { return m_value; }

    friend bool operator==(const Value &a, const Value &b)
    {
        return a.m_present == b.m_present && (!a.m_present || a.m_value == b.m_value);
    }

private:
    bool m_present = false;
    T m_value{};
};
