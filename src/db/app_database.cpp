#include "db/app_database.h"

AppDatabase &AppDatabase::instance()
{
    static AppDatabase db;
    return db;
}

AppDatabase::AppDatabase() = default;
