#pragma once

// How a failed check shows the Qt values it compared: GoogleTest prints a type it has no printer for
// as its bytes ("2-byte object <53-00>"). Found by argument-dependent look-up, as the Qt types live
// in the global namespace. Every test file is compiled with this header (see CMakeLists.txt), so no
// file prints a type one way and another file the other way.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QUrl>
#include <QVariant>
#include <concepts>
#include <gtest/gtest-printers.h>
#include <ostream>
#include <type_traits>

void PrintTo(const QString &value, std::ostream *os);
// Without these two a Latin-1 text or a view shows as a list of characters, as any container does.
void PrintTo(QLatin1String value, std::ostream *os);
void PrintTo(QStringView value, std::ostream *os);
void PrintTo(QChar value, std::ostream *os);
void PrintTo(QLatin1Char value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QTime &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
void PrintTo(const QUrl &value, std::ostream *os);
void PrintTo(const QPoint &value, std::ostream *os);
void PrintTo(const QPointF &value, std::ostream *os);
void PrintTo(const QSize &value, std::ostream *os);
void PrintTo(const QSizeF &value, std::ostream *os);
void PrintTo(const QRect &value, std::ostream *os);
void PrintTo(const QRectF &value, std::ostream *os);
void PrintTo(const QColor &value, std::ostream *os);
void PrintTo(const QImage &value, std::ostream *os);
void PrintTo(const QModelIndex &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(const QJsonValue &value, std::ostream *os);
void PrintTo(const QJsonObject &value, std::ostream *os);
void PrintTo(const QJsonArray &value, std::ostream *os);

template <typename T> void PrintTo(const QList<T> &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i == 0 ? " " : ", ") << ::testing::PrintToString(list.at(i));
    *os << (list.isEmpty() ? "}" : " }");
}

// The application's own values (rows, timestamps) say what they are through their toString().
template <typename T>
requires requires(const T &value)
{
    {
        value.toString()
        } -> std::convertible_to<QString>;
}
void PrintTo(const T &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}

// A scoped enumeration does not turn into a number by itself: GoogleTest would show its bytes.
template <typename E>
requires std::is_enum_v<E>
void PrintTo(const E &value, std::ostream *os)
{
    *os << +static_cast<std::underlying_type_t<E>>(value);
}

// A text literal compared with a QString or a QByteArray shows as text, not as its address (what
// GoogleTest does for a character pointer beside any type but its own strings).
namespace testing::internal {
template <> class FormatForComparison<const char *, QString>
{
public:
    static std::string Format(const char *value) { return ::testing::PrintToString(value); }
};
template <> class FormatForComparison<char *, QString> : public FormatForComparison<const char *, QString>
{
};
template <> class FormatForComparison<const char *, QByteArray>
{
public:
    static std::string Format(const char *value) { return ::testing::PrintToString(value); }
};
template <>
class FormatForComparison<char *, QByteArray> : public FormatForComparison<const char *, QByteArray>
{
};
} // namespace testing::internal

// GoogleTest quotes a checked expression after the preprocessor has expanded it, so that
// QStringLiteral("x") reads (QString(QtPrivate::qMakeStringPrivate(u"" "x"))). This gives `message`
// back with such expansions spelt as they were written.
std::string literalsAsWritten(const std::string &message);

// Puts a listener in place of GoogleTest's printer of results that hands it each failure's message
// through literalsAsWritten. Called once, before other listeners are appended.
void printLiteralsAsWritten();
