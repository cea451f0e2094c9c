#include "support/qt_printers.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

// A text as a reader types it between quotes: the characters themselves (Bengali included), with
// quotes, backslashes and control characters escaped.
void printQuoted(const QString &text, std::ostream *os)
{
    QString shown;
    shown.reserve(text.size() + 2);
    for (const QChar c : text) {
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

void PrintTo(const QByteArray &value, std::ostream *os)
{
    // Bodies and JSON are UTF-8 text; anything else shows byte by byte.
    const QString text = QString::fromUtf8(value);
    if (text.toUtf8() == value) {
        *os << "b";
        printQuoted(text, os);
        return;
    }
    *os << "bytes(" << value.size() << ") " << value.toHex(' ').toStdString();
}

void PrintTo(const QDate &value, std::ostream *os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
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

void PrintTo(const QJsonValue &value, std::ostream *os)
{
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
