#pragma once

#include "db/app_database.h"
#include "support/recording_ports.h"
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

// Recording ports, an empty controller registry and a fresh database in a temporary documents
// folder, opened at the first statement.
class FreshBookTest : public PortsTest
{
protected:
    void SetUp() override
    {
        AppDatabase::resetForTesting();
        PortsTest::SetUp();
    }
    void TearDown() override
    {
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    AppDatabase &db() { return AppDatabase::instance(); }

    TempDocumentsFolder documents;
};
