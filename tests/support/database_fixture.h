#pragma once

#include "db/app_database.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

// A fresh temporary documents folder and a database object that opens its file there at the
// first statement.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest() : db(freshDatabase()) {}
    ~DatabaseTest() override { AppDatabase::resetForTesting(); }

    TempDocumentsFolder documents;
    AppDatabase &db;

private:
    static AppDatabase &freshDatabase()
    {
        AppDatabase::resetForTesting();
        return AppDatabase::instance();
    }
};
