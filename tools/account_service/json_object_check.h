#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <vector>

// Whether bytes that arrive piece by piece make one JSON object (with nothing but white space
// around it), told without keeping them: an upload of any size is checked as it is written to disk,
// in memory that grows only with the nesting. Text encodings are not checked, as the app's own reader
// does not check them either.
class JsonObjectCheck
{
public:
    // Containers nested deeper than this are refused, as a reader that recurses would fail on them.
    static constexpr int maxDepth = 1000;

    // Takes the next piece; answers false once the bytes so far cannot begin a JSON object.
    bool feed(QByteArrayView piece);
    // Whether everything fed is one whole JSON object.
    bool complete() const { return m_state == State::Done; }

private:
    enum class State : std::uint8_t
    {
        Start,
        Value,
        FirstMemberOrEnd,
        FirstElementOrEnd,
        Key,
        Colon,
        CommaOrEnd,
        String,
        Escape,
        Unicode,
        Literal,
        Minus,
        Zero,
        Integer,
        Point,
        Fraction,
        ExponentStart,
        ExponentSign,
        Exponent,
        Done,
        Failed
    };

    // Runs one byte; false when it cannot follow what came before.
    bool step(char c);
    bool beginValue(char c);
    // A string, number or literal has ended: what may follow it.
    void valueEnded();
    // A number ends at the first byte that cannot continue it, which is then read on its own.
    bool endNumber(char c);

    State m_state = State::Start;
    // '{' or '[' for each open container.
    std::vector<char> m_open;
    bool m_stringIsKey = false;
    int m_unicodeLeft = 0;
    const char *m_literalRest = nullptr;
};
