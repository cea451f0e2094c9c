/*
 * Gives GoogleTest printers for Qt value types, so that a failed expectation shows strings, bytes,
 * dates, JSON and geometry as readable text. It also rewrites failure messages so that expanded
 * QStringLiteral and QByteArrayLiteral calls read as written. QString, QLatin1String, QStringView
 * and QUrl text go through printQuoted, while byte arrays, variants and JSON containers hand off
 * to the string and JSON printers. printLiteralsAsWritten takes GoogleTest's default result
 * printer out of its listener list and appends a wrapper that forwards every event to it,
 * rewriting only the messages of part results.
 */
#include "support/qt_printers.h"

#include <QDebug>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A text as a reader types it between quotes: the characters themselves (Bengali included), with
// quotes, backslashes and control characters escaped.
void printQuoted(const QString &text, std::ostream *os)
{
    QString shown;
    shown.reserve(text.size() + 2);
    for (const QChar c : text) {
        // Quotes and backslashes are escaped so the quoted form is unambiguous; other control
        // characters and DEL become \xNN, so a carriage return prints as \x0d.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            shown += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            shown += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            shown += QLatin1String("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    *os << '"' << shown.toStdString() << '"';
}

} // namespace

void PrintTo(const QString &value, std::ostream *os)
{
    printQuoted(value, os);
}

void PrintTo(QLatin1String value, std::ostream *os)
{
    printQuoted(value, os);
}

void PrintTo(QStringView value, std::ostream *os)
{
    printQuoted(value.toString(), os);
}

// Printable characters show themselves in single quotes before the code point; others show only
// the code point, padded to four upper-case hex digits: 'a' U+0061, and a newline as U+000A.
void PrintTo(QChar value, std::ostream *os)
{
    // The code point too: letters that look alike (a Bengali sign and its vowel, a space and a
    // no-break space) differ there.
    if (value.isPrint())
        *os << '\'' << QString(value).toStdString() << "' ";
    *os << "U+"
        << QString::number(value.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper().toStdString();
}

void PrintTo(QLatin1Char value, std::ostream *os)
{
    PrintTo(QChar(value), os);
}

void PrintTo(const QByteArray &value, std::ostream *os)
{
    // Bodies and JSON are UTF-8 text; anything else shows byte by byte.
    const QString text = QString::fromUtf8(value);
    // Empty and ASCII arrays also pass the round trip and print with the b prefix; bytes such as
    // ff 00 41 fail it, since 0xff is replaced on decoding, and print as bytes(3) ff 00 41.
    if (text.toUtf8() == value) {
        *os << "b";
        printQuoted(text, os);
        return;
    }
    *os << "bytes(" << value.size() << ") " << value.toHex(' ').toStdString();
}

// Invalid dates are named in words rather than formatted.
void PrintTo(const QDate &value, std::ostream *os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}

void PrintTo(const QTime &value, std::ostream *os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString()
                            : std::string("(invalid time)"));
}

void PrintTo(const QDateTime &value, std::ostream *os)
{
    if (!value.isValid()) {
        *os << "(invalid date-time)";
        return;
    }
    // A local time carries no offset in ISO form: the kind is said, as two equal-looking times of
    // different kinds compare unequal.
    *os << value.toString(Qt::ISODateWithMs).toStdString();
    if (value.timeSpec() == Qt::LocalTime)
        *os << " local";
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", ";
    // Strings, bytes and dates go through the printers above so they keep their quotes and
    // markers; maps and lists print as JSON; any other type prints its string conversion bare, or
    // its QDebug form when it has none.
    switch (value.typeId()) {
    case QMetaType::QString:
        PrintTo(value.toString(), os);
        break;
    case QMetaType::QByteArray:
        PrintTo(value.toByteArray(), os);
        break;
    case QMetaType::QDate:
        PrintTo(value.toDate(), os);
        break;
    case QMetaType::QDateTime:
        PrintTo(value.toDateTime(), os);
        break;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        PrintTo(QJsonValue::fromVariant(value), os);
        break;
    default:
        if (value.canConvert<QString>()) {
            *os << value.toString().toStdString();
        } else {
            QString text;
            QDebug(&text).nospace() << value;
            *os << text.toStdString();
        }
    }
    *os << ')';
}

// Example: the string a is written as ["a"], and dropping the first and last byte leaves "a" with
// its quotes; 1.5 prints as 1.5.
void PrintTo(const QJsonValue &value, std::ostream *os)
{
    // An undefined value has no JSON text, so it is named instead.
    if (value.isUndefined()) {
        *os << "undefined";
        return;
    }
    // Scalars are written as the one element of an array, which is then taken off.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    *os << QString::fromUtf8(array.mid(1, array.size() - 2)).toStdString();
}

void PrintTo(const QJsonObject &value, std::ostream *os)
{
    PrintTo(QJsonValue(value), os);
}

void PrintTo(const QJsonArray &value, std::ostream *os)
{
    PrintTo(QJsonValue(value), os);
}

void PrintTo(const QUrl &value, std::ostream *os)
{
    *os << "QUrl(";
    printQuoted(value.toString(), os);
    *os << ')';
}

void PrintTo(const QPoint &value, std::ostream *os)
{
    *os << '(' << value.x() << ", " << value.y() << ')';
}

void PrintTo(const QPointF &value, std::ostream *os)
{
    *os << '(' << value.x() << ", " << value.y() << ')';
}

void PrintTo(const QSize &value, std::ostream *os)
{
    *os << value.width() << 'x' << value.height();
}

void PrintTo(const QSizeF &value, std::ostream *os)
{
    *os << value.width() << 'x' << value.height();
}

// Size first, then the top-left corner: a 10 by 20 rectangle at (3, 4) prints as 10x20 at (3, 4).
void PrintTo(const QRect &value, std::ostream *os)
{
    *os << value.width() << 'x' << value.height() << " at (" << value.x() << ", " << value.y() << ')';
}

void PrintTo(const QRectF &value, std::ostream *os)
{
    *os << value.width() << 'x' << value.height() << " at (" << value.x() << ", " << value.y() << ')';
}

// An opaque colour prints as #rrggbb, any other as #aarrggbb with the alpha first.
void PrintTo(const QColor &value, std::ostream *os)
{
    if (!value.isValid()) {
        *os << "(invalid colour)";
        return;
    }
    // Written as the style sheets and the theme's tables write colours.
    *os << value.name(value.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString();
}

// The format is printed as its enum number.
void PrintTo(const QImage &value, std::ostream *os)
{
    if (value.isNull()) {
        *os << "(null image)";
        return;
    }
    *os << "QImage(" << value.width() << 'x' << value.height() << ", format " << value.format() << ')';
}

void PrintTo(const QModelIndex &value, std::ostream *os)
{
    if (!value.isValid()) {
        *os << "(invalid index)";
        return;
    }
    *os << "index(row " << value.row() << ", column " << value.column() << ')';
}

namespace {

// The length of the string literals (one or more, side by side) that start at `from`, spaces between
// them included, or 0 when none starts there.
size_t literalsLength(const std::string &text, size_t from)
{
    // A backslash skips the character after it, so an escaped quote does not end a literal.
    // Example: for "ab", two spaces, "c" and then ')', the first literal ends at 4, the spaces run
    // to 6, the second ends at 9 and the ')' stops the scan, giving 9. Spaces after the last
    // literal are not counted, since end is set before them.
    size_t at = from;
    size_t end = from;
    while (at < text.size() && text[at] == '"') {
        ++at;
        while (at < text.size() && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        if (at >= text.size())
            return 0;
        end = ++at;
        while (at < text.size() && text[at] == ' ')
            ++at;
    }
    return end - from;
}

// head is the text the macro expands to, up to its literals.
struct Expansion
{
    const char *macro;
    const char *head;
    // What follows the literals; a '@' stands for the literals again.
    const char *tail;
};

// As the Qt headers this project builds with define them.
constexpr Expansion expansions[] = {
    {"QStringLiteral", "(QString(QtPrivate::qMakeStringPrivate(u\"\" ", ")))"},
    {"QByteArrayLiteral", "(QByteArray(QByteArrayData(nullptr, const_cast<char *>(", "), sizeof(@) - 1)))"},
};

} // namespace

// A match must be the head, one or more literals and then exactly the tail, with any @ filled in,
// before it is replaced by the macro name and the literals; anything else is left as it was. The
// QByteArrayLiteral head, "ab" and a tail with sizeof("ab") become QByteArrayLiteral("ab").
std::string literalsAsWritten(const std::string &message)
{
    std::string text = message;
    for (const Expansion &expansion : expansions) {
        const std::string head = expansion.head;
        // After a replacement the search resumes just past its start, and the macro name written
        // there does not contain the head.
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const size_t length = literalsLength(text, at + head.size());
            if (length == 0)
                continue;
            const std::string literals = text.substr(at + head.size(), length);
            std::string tail = expansion.tail;
            if (const size_t again = tail.find('@'); again != std::string::npos)
                tail.replace(again, 1, literals);
            // A tail that differs, such as a sizeof of other literals, leaves the text as found.
            if (text.compare(at + head.size() + length, tail.size(), tail) != 0)
                continue;
            const std::string written = std::string(expansion.macro) + '(' + literals + ')';
            text.replace(at, head.size() + length + tail.size(), written);
        }
    }
    return text;
}

namespace {

// Hands every event on to GoogleTest's own printer, each failure with its literals as written.
class LiteralsAsWritten : public ::testing::TestEventListener
{
public:
    // The wrapper owns the printer it forwards to and deletes it along with itself.
    explicit LiteralsAsWritten(::testing::TestEventListener *printer) : m_printer(printer) {}

    void OnTestProgramStart(const ::testing::UnitTest &u) override { m_printer->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest &u, int i) override
    {
        m_printer->OnTestIterationStart(u, i);
    }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest &u) override
    {
        m_printer->OnEnvironmentsSetUpStart(u);
    }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest &u) override
    {
        m_printer->OnEnvironmentsSetUpEnd(u);
    }
    void OnTestSuiteStart(const ::testing::TestSuite &s) override { m_printer->OnTestSuiteStart(s); }
    void OnTestCaseStart(const ::testing::TestCase &c) override { m_printer->OnTestCaseStart(c); }
    void OnTestStart(const ::testing::TestInfo &t) override { m_printer->OnTestStart(t); }
    void OnTestDisabled(const ::testing::TestInfo &t) override { m_printer->OnTestDisabled(t); }
    void OnTestPartResult(const ::testing::TestPartResult &r) override
    {
        // Only the message changes; type, file and line are passed on as they were.
        const std::string message = literalsAsWritten(r.message());
        m_printer->OnTestPartResult(
            ::testing::TestPartResult(r.type(), r.file_name(), r.line_number(), message.c_str()));
    }
    void OnTestEnd(const ::testing::TestInfo &t) override { m_printer->OnTestEnd(t); }
    void OnTestSuiteEnd(const ::testing::TestSuite &s) override { m_printer->OnTestSuiteEnd(s); }
    void OnTestCaseEnd(const ::testing::TestCase &c) override { m_printer->OnTestCaseEnd(c); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest &u) override
    {
        m_printer->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest &u) override
    {
        m_printer->OnEnvironmentsTearDownEnd(u);
    }
    void OnTestIterationEnd(const ::testing::UnitTest &u, int i) override
    {
        m_printer->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const ::testing::UnitTest &u) override { m_printer->OnTestProgramEnd(u); }

private:
    std::unique_ptr<::testing::TestEventListener> m_printer;
};

} // namespace

void printLiteralsAsWritten()
{
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Release hands the default printer over and takes it out of the list, so failures are not
    // printed twice; when there is no default printer, nothing is appended. Append gives ownership
    // of the wrapper to GoogleTest.
    if (::testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer()))
        listeners.Append(new LiteralsAsWritten(printer));
}
