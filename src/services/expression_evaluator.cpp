/*
 * Evaluates the calculator's arithmetic text and formats the answer. calculate trims trailing
 * operators and blanks, hands the rest to evaluate, which runs a recursive descent Parser over it,
 * and formats the resulting double with formatResult. parsePlainDecimal separately accepts a
 * single signed decimal. Both paths turn digit text into a double through numberValue.
 */
#include "services/expression_evaluator.h"

#include <QLocale>
#include <cmath>

namespace {

const QChar kTimes(0x00D7);
const QChar kDivide(0x00F7);

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isOperator(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/') ||
           c == kTimes || c == kDivide;
}

// The digits-and-point text of a number: "12", "12.", "12.5" or ".5". Converted through the C
// locale so that the user's locale never changes what a point means.
std::optional<double> numberValue(QString digits)
{
    // "12." becomes "12" and ".5" becomes "0.5" before conversion.
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Recursive descent over the grammar of the header; any error ends the parse with nullopt.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::optional<double> parse()
    {
        const auto value = expression();
        skipBlanks();
        // The whole text must be consumed and the value finite: "2 3" stops after 2 and fails, and
        // "1/0" gives infinity and fails.
        if (!value || m_pos != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // The next character after blanks, or a null QChar at the end.
    QChar peek()
    {
        // Blanks are skipped here before every operator, sign and parenthesis check; number()
        // itself skips none, so the digits of a number and its "%" must be contiguous.
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }

    std::optional<double> expression()
    {
        auto value = term();
        // Left to right: "10-2-3" is (10-2)-3 = 5. The loop ends at the first character that is
        // not + or -, leaving it for the caller.
        while (value) {
            const QChar op = peek();
            if (op != QLatin1Char('+') && op != QLatin1Char('-'))
                break;
            ++m_pos;
            const auto rhs = term();
            if (!rhs)
                return std::nullopt;
            *value = op == QLatin1Char('+') ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

    std::optional<double> term()
    {
        auto value = unary();
        while (value) {
            const QChar op = peek();
            // kTimes counts as multiplication and kDivide as division, besides * and /; this level
            // binds tighter than + and -, so "2+3*4" is 14.
            const bool multiply = op == QLatin1Char('*') || op == kTimes;
            const bool divide = op == QLatin1Char('/') || op == kDivide;
            if (!multiply && !divide)
                break;
            ++m_pos;
            const auto rhs = unary();
            if (!rhs)
                return std::nullopt;
            *value = multiply ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    std::optional<double> unary()
    {
        const QChar sign = peek();
        if (sign == QLatin1Char('-') || sign == QLatin1Char('+')) {
            ++m_pos;
            // The recursion allows stacked signs: "--5" is 5 and "-+5" is -5.
            const auto operand = unary();
            if (!operand)
                return std::nullopt;
            return sign == QLatin1Char('-') ? -*operand : *operand;
        }
        return primary();
    }

    std::optional<double> primary()
    {
        const QChar c = peek();
        if (c == QLatin1Char('(')) {
            ++m_pos;
            const auto inner = expression();
            // An unclosed parenthesis, as in "(2+3", fails the parse.
            if (!inner || peek() != QLatin1Char(')'))
                return std::nullopt;
            ++m_pos;
            return inner;
        }
        // A percent sign after a closing parenthesis is never consumed, so "(10)%" fails the final
        // check in parse.
        auto value = number();
        // The percent sign belongs to the number right before it, with no blank in between.
        if (value && m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('%')) {
            ++m_pos;
            *value /= 100.0;
        }
        return value;
    }

    std::optional<double> number()
    {
        const qsizetype start = m_pos;
        qsizetype digitCount = 0;
        while (m_pos < m_text.size() && isAsciiDigit(m_text.at(m_pos))) {
            ++m_pos;
            ++digitCount;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (m_pos < m_text.size() && isAsciiDigit(m_text.at(m_pos))) {
                ++m_pos;
                ++digitCount;
            }
        }
        // A point alone, as in "." or "+.", has no digits and fails.
        if (digitCount == 0)
            return std::nullopt;
        return numberValue(m_text.mid(start, m_pos - start));
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<double> ExpressionEvaluator::evaluate(const QString &expression)
{
    return Parser(expression).parse();
}

std::optional<QString> ExpressionEvaluator::formatResult(double value)
{
    // 2^63: every double at or beyond it lies outside the 64-bit integers; a double that large is
    // whole anyway, so nothing with a fraction is refused here.
    constexpr double kIntegerLimit = 9223372036854775808.0;
    // -2^63 itself still fits a qint64, so on that side only values below it are refused.
    if (!std::isfinite(value) || value >= kIntegerLimit || value < -kIntegerLimit)
        return std::nullopt;
    const double whole = std::trunc(value);
    if (value == whole)
        return QString::number(static_cast<qint64>(whole));
    // 3.5 gives "3.50"; -0.001 gives "-0.00", which is corrected below.
    QString text = QString::number(value, 'f', 2);
    // A small negative value rounds to zero; a minus sign in front of it would mean nothing.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

std::optional<QString> ExpressionEvaluator::calculate(const QString &text)
{
    QString expression = text;
    // "12+ " becomes "12"; a text made only of operators, such as "-", empties out and gives
    // nullopt. A trailing "%" is kept, as it is not an operator.
    while (!expression.isEmpty() && (expression.back().isSpace() || isOperator(expression.back())))
        expression.chop(1);
    if (expression.isEmpty())
        return std::nullopt;
    const auto value = evaluate(expression);
    if (!value)
        return std::nullopt;
    return formatResult(*value);
}

std::optional<double> ExpressionEvaluator::parsePlainDecimal(const QString &text)
{
    QString number = text.trimmed();
    bool negative = false;
    // Only one sign is taken: "--5" leaves "-5", whose minus then fails the character check below.
    if (number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+'))) {
        negative = number.front() == QLatin1Char('-');
        number.remove(0, 1);
    }
    qsizetype digitCount = 0;
    qsizetype points = 0;
    // Any other character, including a blank between the sign and the digits, an "e" or a letter,
    // rejects the text.
    for (const QChar c : number) {
        if (isAsciiDigit(c))
            ++digitCount;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return std::nullopt;
    }
    // "+" alone has no digits and "1.2.3" has two points; both are refused.
    if (digitCount == 0 || points > 1)
        return std::nullopt;
    const auto value = numberValue(number);
    if (!value)
        return std::nullopt;
    // The sign is applied after conversion, since numberValue only sees the unsigned digits.
    return negative ? -*value : *value;
}
