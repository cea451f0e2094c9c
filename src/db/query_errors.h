#pragma once

#include <QString>
#include <stdexcept>

// Raised by the detail reads of sales, purchases and returns when no document has the id asked for.
class RecordNotFoundException : public std::runtime_error
{
public:
    explicit RecordNotFoundException(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Raised when a product is to be removed for good while lines of documents that can still come back
// (live ones and those in the trash) name it.
class ProductInUseException : public std::runtime_error
{
public:
    ProductInUseException();
};
