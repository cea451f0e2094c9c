/*
 * A byte-by-byte state machine that tells whether a stream is exactly one JSON object, without
 * keeping the bytes. feed() hands each byte to step(), which moves m_state and pushes or pops
 * m_open for each container. beginValue() picks the state that a value's first byte opens, and
 * valueEnded() goes to Done at top level or to CommaOrEnd inside a container. Once any byte fails,
 * the state stays Failed and every later feed answers false.
 */
#include "json_object_check.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool JsonObjectCheck::feed(QByteArrayView piece)
{
    const char *at = piece.data();
    const char *const end = at + piece.size();
    while (at < end && m_state != State::Failed) {
        // Most of a backup is the text of its strings: their plain bytes are passed over in one go.
        if (m_state == State::String) {
            // Stops at a quote, a backslash or a control byte, which step() must judge. At the end
            // of the piece the state stays String, so the next piece resumes the scan.
            while (at < end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
                ++at;
            if (at == end)
                break;
        }
        // The post-increment takes the byte before step() runs. A false answer sets Failed, which
        // ends the loop.
        if (!step(*at++))
            m_state = State::Failed;
    }
    return m_state != State::Failed;
}

void JsonObjectCheck::valueEnded()
{
    // With no container open, the top-level object has closed, so only white space may follow.
    m_state = m_open.empty() ? State::Done : State::CommaOrEnd;
}

bool JsonObjectCheck::beginValue(char c)
{
    switch (c) {
    case '{':
    case '[':
        // Depth is checked before the push, so at most maxDepth containers are ever open; the
        // 1001st nested '[' fails.
        if (int(m_open.size()) >= maxDepth)
            return false;
        m_open.push_back(c);
        m_state = c == '{' ? State::FirstMemberOrEnd : State::FirstElementOrEnd;
        return true;
    case '"':
        m_stringIsKey = false;
        m_state = State::String;
        return true;
    case '-':
        m_state = State::Minus;
        return true;
    case '0':
        m_state = State::Zero;
        return true;
    // The first letter is consumed here, and m_literalRest points at the rest: 't' leaves "rue"
    // for Literal to match one byte at a time.
    case 't':
        m_literalRest = "rue";
        m_state = State::Literal;
        return true;
    case 'f':
        m_literalRest = "alse";
        m_state = State::Literal;
        return true;
    case 'n':
        m_literalRest = "ull";
        m_state = State::Literal;
        return true;
    default:
        if (c >= '1' && c <= '9') {
            m_state = State::Integer;
            return true;
        }
        return false;
    }
}

bool JsonObjectCheck::endNumber(char c)
{
    valueEnded();
    // The ending byte belongs to what follows. In [1,2] the ',' after 1 closes the number and is
    // then read again in CommaOrEnd.
    return step(c);
}

bool JsonObjectCheck::step(char c)
{
    switch (m_state) {
    case State::Start:
        if (isSpace(c))
            return true;
        // Only '{' may start the document, so a top-level array, string or number fails.
        return c == '{' && beginValue(c);
    case State::Value:
        return isSpace(c) || beginValue(c);
    case State::FirstMemberOrEnd:
    case State::Key:
        if (isSpace(c))
            return true;
        if (c == '"') {
            m_stringIsKey = true;
            m_state = State::String;
            return true;
        }
        // A '}' closes an empty object only in FirstMemberOrEnd. In Key a comma has just come, so
        // {"a":1,} fails.
        if (c == '}' && m_state == State::FirstMemberOrEnd) {
            m_open.pop_back();
            valueEnded();
            return true;
        }
        return false;
    case State::FirstElementOrEnd:
        if (isSpace(c))
            return true;
        if (c == ']') {
            m_open.pop_back();
            valueEnded();
            return true;
        }
        return beginValue(c);
    case State::Colon:
        if (isSpace(c))
            return true;
        if (c != ':')
            return false;
        m_state = State::Value;
        return true;
    case State::CommaOrEnd:
        if (isSpace(c))
            return true;
        if (c == ',') {
            // m_open is never empty here, since valueEnded sets CommaOrEnd only while a container
            // is open.
            m_state = m_open.back() == '{' ? State::Key : State::Value;
            return true;
        }
        if ((c == '}' && m_open.back() == '{') || (c == ']' && m_open.back() == '[')) {
            m_open.pop_back();
            valueEnded();
            return true;
        }
        return false;
    case State::String:
        if (c == '\\') {
            m_state = State::Escape;
            return true;
        }
        if (c == '"') {
            if (m_stringIsKey)
                m_state = State::Colon;
            else
                valueEnded();
            return true;
        }
        // Control bytes below 0x20 must be escaped in JSON. Bytes from 0x80 up pass, as encodings
        // are not checked.
        return static_cast<unsigned char>(c) >= 0x20;
    case State::Escape:
        if (c == 'u') {
            m_unicodeLeft = 4;
            m_state = State::Unicode;
            return true;
        }
        m_state = State::String;
        switch (c) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        default:
            return false;
        }
    case State::Unicode:
        if (!isHex(c))
            return false;
        if (--m_unicodeLeft == 0)
            m_state = State::String;
        return true;
    case State::Literal:
        // For example, after "tru" the byte 'e' brings m_literalRest to its terminator and the
        // literal ends; any other byte fails.
        if (c != *m_literalRest)
            return false;
        if (*++m_literalRest == '\0')
            valueEnded();
        return true;
    case State::Minus:
        if (c == '0')
            m_state = State::Zero;
        else if (isDigit(c))
            m_state = State::Integer;
        else
            return false;
        return true;
    case State::Zero:
    case State::Integer:
        // A leading zero takes no more digits, so 01 fails. After Zero, the '1' goes to endNumber,
        // and CommaOrEnd or Done refuses it.
        if (isDigit(c) && m_state == State::Integer)
            return true;
        if (c == '.') {
            m_state = State::Point;
            return true;
        }
        if (c == 'e' || c == 'E') {
            m_state = State::ExponentStart;
            return true;
        }
        return endNumber(c);
    case State::Point:
        if (!isDigit(c))
            return false;
        m_state = State::Fraction;
        return true;
    case State::Fraction:
        if (isDigit(c))
            return true;
        if (c == 'e' || c == 'E') {
            m_state = State::ExponentStart;
            return true;
        }
        return endNumber(c);
    case State::ExponentStart:
        if (c == '+' || c == '-') {
            m_state = State::ExponentSign;
            return true;
        }
        // Without a sign, the byte must itself be the first exponent digit, so this case falls
        // through to ExponentSign's check.
        [[fallthrough]];
    case State::ExponentSign:
        if (!isDigit(c))
            return false;
        m_state = State::Exponent;
        return true;
    case State::Exponent:
        if (isDigit(c))
            return true;
        return endNumber(c);
    // After the object only white space is taken; a second value fails.
    case State::Done:
        return isSpace(c);
    case State::Failed:
        return false;
    }
    return false;
}
