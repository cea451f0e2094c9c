#pragma once

// How a failed check shows the Qt values it compared: GoogleTest prints a type it has no printer for
// as its bytes ("2-byte object <53-00>"). Found by argument-dependent look-up, as the Qt types live
// in the global namespace. Every test file is compiled with this header (see CMakeLists.txt), so no
// file prints a type one way and another file the other way.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <gtest/gtest-printers.h>
#include <ostream>

void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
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
